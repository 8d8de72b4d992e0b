// The settings that the Claude Code MCP plugin follows: its own switch, and the remote-control
// token, whose file the plugin's sidecar reads.
#pragma once

#include <expected>
#include <string>

#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"

namespace desktop::claude {

// Stores the switch, then installs or removes the Claude Code plugin to match.
std::expected<Unit, AppError> set_claude_mcp_plugin(bool enabled);

// Replaces the stored token with a new one, whatever was stored, and returns it; the sidecar's
// token file follows while the plugin is on and Claude Code is present.
std::expected<std::string, AppError> regenerate_remote_api_token();

} // namespace desktop::claude
