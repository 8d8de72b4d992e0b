#include "programs/mcp/tool_results.hpp"

#include "programs/remote_client/bounded_json.hpp"

namespace programs::mcp {
namespace {

nlohmann::json text_result(std::string text, bool is_error) {
  return {{"content", nlohmann::json::array({{{"type", "text"}, {"text", std::move(text)}}})},
          {"isError", is_error}};
}

} // namespace

std::expected<nlohmann::json, std::string> tools_from_manifest(const std::string& manifest) {
  const auto document = remote_client::parse_answer_json(manifest);
  const auto commands = document.is_object() ? document.find("commands") : document.end();
  if (document.is_discarded() || !document.is_object() || commands == document.end() ||
      !commands->is_array())
    return std::unexpected("Brackenfold answered with something other than its command manifest.");
  nlohmann::json tools = nlohmann::json::array();
  for (const auto& command : *commands) {
    if (!command.is_object() || !command.contains("name") || !command["name"].is_string())
      continue;
    nlohmann::json tool = {{"name", command["name"]}};
    if (const auto description = command.find("description");
        description != command.end() && description->is_string())
      tool["description"] = *description;
    const auto schema = command.find("input_schema");
    tool["inputSchema"] = schema != command.end() && schema->is_object()
                              ? *schema
                              : nlohmann::json{{"type", "object"}};
    tools.push_back(std::move(tool));
  }
  return nlohmann::json{{"tools", std::move(tools)}};
}

nlohmann::json tool_success(std::string text) {
  return text_result(std::move(text), false);
}

nlohmann::json tool_busy(std::string_view text) {
  return text_result(std::string(text), true);
}

nlohmann::json tool_failure(const remote_client::ClientError& error) {
  return text_result(error.message(), true);
}

} // namespace programs::mcp
