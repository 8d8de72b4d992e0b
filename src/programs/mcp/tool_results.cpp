#include "programs/mcp/tool_results.hpp"

#include "programs/remote_client/bounded_json.hpp"

namespace programs::mcp {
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

ToolText tool_failure(const remote_client::ClientError& error) {
  return {error.message(), true};
}

std::string tool_result_line(const nlohmann::json& id, ToolText result) {
  // Written in place rather than built as a value and written: the one text of a command's
  // answer, however long, is escaped once and copied once.
  constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
  std::string line = R"({"id":)";
  line += id.dump(-1, ' ', false, kReplace);
  line += R"(,"jsonrpc":"2.0","result":{"content":[{"text":)";
  line += nlohmann::json(std::move(result.text)).dump(-1, ' ', false, kReplace);
  line += R"(,"type":"text"}],"isError":)";
  line += result.is_error ? "true}}" : "false}}";
  return line;
}

} // namespace programs::mcp
