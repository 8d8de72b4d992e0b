// The application's own Claude Code marketplace "brackenfold-desktop": one plugin that declares
// the MCP sidecar (shipped beside the executable) as an MCP server, hands it the file that holds
// the remote-control API's bearer token, and carries the embedded skills. Sync installs it,
// registers the marketplace and enables the plugin in Claude Code's settings, or removes all of
// that when the user turned the feature off.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "desktop/records/app_error.hpp"

namespace desktop::claude {

inline constexpr std::string_view kDesktopMarketplaceName = "brackenfold-desktop";
inline constexpr std::string_view kDesktopPluginKey = "brackenfold-desktop@brackenfold-desktop";
inline constexpr std::string_view kMcpSidecarName = "brackenfold-desktop-mcp";

// <app home>/claude-desktop and its plugin folder; nothing made. The token file the plugin
// hands the sidecar is settings/remote_api_token_file.hpp's.
std::expected<std::filesystem::path, AppError> claude_desktop_dir();
std::expected<std::filesystem::path, AppError> claude_desktop_plugin_dir();

// Adds (true) or removes (false) the plugin's key in `enabledPlugins` of
// ~/.claude/settings.json, keeping every other member; writes nothing when nothing changes.
std::expected<void, AppError> set_claude_plugin_enabled(bool enable);

// <app home>/claude-desktop/.claude-plugin/marketplace.json.
std::expected<void, AppError> write_desktop_marketplace();

// Brings the plugin in line with `claude_mcp_plugin` when Claude Code is present; logs what it
// did or why it failed and never fails. `executable_dir` is where the sidecar is looked for:
// the running executable's folder when none.
void sync_claude_mcp_plugin(const std::optional<std::filesystem::path>& executable_dir = {});

} // namespace desktop::claude
