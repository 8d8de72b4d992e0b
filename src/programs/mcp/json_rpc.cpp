#include "programs/mcp/json_rpc.hpp"

namespace programs::mcp {
namespace {

std::string line_of(const nlohmann::json& message) {
  // Text the client sent that is not UTF-8 is answered with replacement characters rather than
  // with no answer at all.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_usable_id(const nlohmann::json& id) {
  return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

} // namespace

RpcIncoming read_message(std::string_view line) {
  nlohmann::json message;
  try {
    message = nlohmann::json::parse(line);
  } catch (const nlohmann::json::parse_error& error) {
    return RpcMalformed{nullptr, kParseError, std::string("Parse error: ") + error.what()};
  }
  if (!message.is_object())
    return RpcMalformed{nullptr, kInvalidRequest, "Invalid Request: a message is a JSON object"};

  const auto id = message.find("id");
  const nlohmann::json usable_id = id != message.end() && is_usable_id(*id) ? *id : nullptr;
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0")
    return RpcMalformed{usable_id, kInvalidRequest, R"(Invalid Request: "jsonrpc" must be "2.0")"};

  const auto method = message.find("method");
  if (method == message.end()) {
    if (message.contains("result") || message.contains("error"))
      return RpcReply{};
    return RpcMalformed{usable_id, kInvalidRequest, R"(Invalid Request: no "method")"};
  }
  if (!method->is_string())
    return RpcMalformed{usable_id, kInvalidRequest, R"(Invalid Request: "method" is not a string)"};

  nlohmann::json params = nlohmann::json::object();
  if (const auto given = message.find("params"); given != message.end() && !given->is_null())
    params = *given;
  if (id == message.end())
    return RpcNotification{method->get<std::string>(), std::move(params)};
  if (!is_usable_id(*id))
    return RpcMalformed{nullptr, kInvalidRequest,
                        R"(Invalid Request: "id" must be a string or an integer)"};
  return RpcRequest{*id, method->get<std::string>(), std::move(params)};
}

std::string result_line(const nlohmann::json& id, nlohmann::json result) {
  return line_of({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

std::string error_line(const nlohmann::json& id, int code, std::string_view message) {
  return line_of(
      {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

} // namespace programs::mcp
