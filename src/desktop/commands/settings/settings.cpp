#include "desktop/commands/settings/settings.hpp"

#include "desktop/claude/mcp_plugin_switch.hpp"
#include "desktop/settings/settings_changes.hpp"

namespace desktop::commands {

std::expected<bool, AppError> get_remote_session_compat(const context::CommandContext&) {
  return settings::read_bool_setting(settings::kRemoteSessionCompatKey,
                                     settings::kRemoteSessionCompatDefault);
}

std::expected<Unit, AppError> set_remote_session_compat(const context::CommandContext&,
                                                        bool enabled) {
  return settings::set_remote_session_compat(enabled);
}

std::expected<bool, AppError> get_claude_plugins_discovery(const context::CommandContext&) {
  return settings::read_bool_setting(settings::kClaudePluginsDiscoveryKey,
                                     settings::kClaudePluginsDiscoveryDefault);
}

std::expected<Unit, AppError> set_claude_plugins_discovery(const context::CommandContext&,
                                                           bool enabled) {
  return settings::set_claude_plugins_discovery(enabled);
}

std::expected<bool, AppError> get_claude_mcp_plugin(const context::CommandContext&) {
  return settings::read_bool_setting(settings::kClaudeMcpPluginKey,
                                     settings::kClaudeMcpPluginDefault);
}

std::expected<Unit, AppError> set_claude_mcp_plugin(const context::CommandContext&, bool enabled) {
  return claude::set_claude_mcp_plugin(enabled);
}

std::expected<settings::RemoteApiConfig, AppError>
get_remote_api_config(const context::CommandContext& context) {
  return settings::remote_api_config(context.app);
}

std::expected<Unit, AppError> set_remote_api_enabled(const context::CommandContext& context,
                                                     bool enabled) {
  return settings::set_remote_api_enabled(context.app, enabled);
}

std::expected<std::string, AppError> regenerate_remote_api_token(const context::CommandContext&) {
  return claude::regenerate_remote_api_token();
}

std::expected<std::vector<std::string>, AppError>
get_houdini_search_paths(const context::CommandContext&) {
  return settings::read_houdini_search_paths();
}

std::expected<std::vector<std::string>, AppError>
set_houdini_search_paths(const context::CommandContext&, std::vector<std::string> paths) {
  return settings::store_houdini_search_paths(paths);
}

} // namespace desktop::commands
