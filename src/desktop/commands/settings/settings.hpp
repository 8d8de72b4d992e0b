// The settings commands: the boolean switches, the remote-control API's settings and the custom
// Houdini search folders, over the settings store.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/settings/settings_store.hpp"
#include "desktop/settings/settings_types.hpp"

namespace desktop::commands {

// The boolean settings' commands answer read_bool_setting's value: they never fail.
std::expected<bool, AppError> get_remote_session_compat(const context::CommandContext& context);
std::expected<Unit, AppError> set_remote_session_compat(const context::CommandContext& context,
                                                        bool enabled);
std::expected<bool, AppError> get_claude_plugins_discovery(const context::CommandContext& context);
std::expected<Unit, AppError> set_claude_plugins_discovery(const context::CommandContext& context,
                                                           bool enabled);
std::expected<bool, AppError> get_claude_mcp_plugin(const context::CommandContext& context);
// Stores the switch, then installs or removes the Claude Code plugin to match.
std::expected<Unit, AppError> set_claude_mcp_plugin(const context::CommandContext& context,
                                                    bool enabled);

// The remote-control settings as the settings view shows them: the switch (default on), the
// fixed port and its base URL, the token (made on first use) and whether a listener runs.
std::expected<settings::RemoteApiConfig, AppError>
get_remote_api_config(const context::CommandContext& context);
// Stores the switch, then starts or stops the API's server to match.
std::expected<Unit, AppError> set_remote_api_enabled(const context::CommandContext& context,
                                                     bool enabled);
// Replaces the stored token with a new one, whatever was stored, and returns it.
std::expected<std::string, AppError>
regenerate_remote_api_token(const context::CommandContext& context);

// The stored search folders as written; an empty list when there are none, when the database
// cannot be read, or when the stored text is not a JSON array of strings (logged). Never fails.
std::expected<std::vector<std::string>, AppError>
get_houdini_search_paths(const context::CommandContext& context);
// Trims each path, drops blank ones and repeats, stores the rest as a JSON array and returns it.
std::expected<std::vector<std::string>, AppError>
set_houdini_search_paths(const context::CommandContext& context, std::vector<std::string> paths);

} // namespace desktop::commands
