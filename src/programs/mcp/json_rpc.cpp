#include "programs/mcp/json_rpc.hpp"

#include "programs/remote_client/bounded_json.hpp"

#include <cstddef>

namespace programs::mcp {
namespace {

// Echoes of what the client sent (its parse error, a method name) are cut to this many bytes,
// so that a line of megabytes is not sent back whole.
constexpr std::size_t kMaxEcho = 200;

std::string line_of(const nlohmann::json& message) {
  // Text the client sent that is not UTF-8 is answered with replacement characters rather than
  // with no answer at all.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_usable_id(const nlohmann::json& id) {
  return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

} // namespace

std::string echoed(std::string_view text) {
  if (text.size() <= kMaxEcho)
    return std::string(text);
  std::size_t end = kMaxEcho;
  // Not in the middle of a character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return std::string(text.substr(0, end)) + "…";
}

RpcIncoming read_message(std::string_view line) {
  auto parsed = remote_client::parse_bounded_json(line);
  if (!parsed)
    return RpcMalformed{nullptr, kParseError, "Parse error: " + echoed(parsed.error().message())};
  nlohmann::json& message = parsed->value;
  if (!message.is_object())
    return RpcMalformed{nullptr, kInvalidRequest, "Invalid Request: a message is a JSON object"};

  const auto method = message.find("method");
  if (method == message.end()) {
    // The client's answer to a request: this server sends none, and an error sent to its id
    // would read as the answer to the client's own request of that id.
    if (message.contains("result") || message.contains("error"))
      return RpcReply{};
    return RpcMalformed{nullptr, kInvalidRequest, R"(Invalid Request: no "method")"};
  }

  const auto id = message.find("id");
  const nlohmann::json usable_id = id != message.end() && is_usable_id(*id) ? *id : nullptr;
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0")
    return RpcMalformed{usable_id, kInvalidRequest, R"(Invalid Request: "jsonrpc" must be "2.0")"};
  if (!method->is_string())
    return RpcMalformed{usable_id, kInvalidRequest, R"(Invalid Request: "method" is not a string)"};
  if (id == message.end()) {
    // A well-formed notification is never answered, whatever its params: its handler checks them.
    return RpcNotification{method->get<std::string>(), message.value("params", nlohmann::json())};
  }
  if (!is_usable_id(*id))
    return RpcMalformed{nullptr, kInvalidRequest,
                        R"(Invalid Request: "id" must be a string or an integer)"};
  if (parsed->too_deep)
    return RpcMalformed{*id, kInvalidRequest,
                        "Invalid Request: the message nests deeper than " +
                            std::to_string(remote_client::kMaxJsonNesting) + " levels"};

  nlohmann::json params = nlohmann::json::object();
  if (const auto given = message.find("params"); given != message.end() && !given->is_null()) {
    // JSON-RPC's params are an object or an array, never a single value.
    if (!given->is_structured())
      return RpcMalformed{*id, kInvalidRequest, R"(Invalid Request: "params" must be an object)"};
    params = std::move(*given);
  }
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
