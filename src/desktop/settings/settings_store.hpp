// The user's settings kept in the `meta` table: the boolean switches with their fixed defaults,
// the custom Houdini search folders and the remote-control token made on first use. The reads
// of the switches, the search folders and the token are served from what the store read
// before, which every write of this process to the table sets aside (db/kept_meta.hpp), and
// otherwise over one connection the store keeps open; the other operations open their own.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"

namespace desktop::settings {

inline constexpr std::string_view kRemoteSessionCompatKey = "remote_session_compat";
inline constexpr std::string_view kClaudePluginsDiscoveryKey = "claude_plugins_discovery";
inline constexpr std::string_view kClaudeMcpPluginKey = "claude_mcp_plugin";
inline constexpr std::string_view kRemoteApiEnabledKey = "remote_api_enabled";
inline constexpr std::string_view kRemoteApiTokenKey = "remote_api_token";
inline constexpr std::string_view kHoudiniSearchPathsKey = "houdini_search_paths";

// The default of each boolean key; every reader passes the same one.
inline constexpr bool kRemoteSessionCompatDefault = true;
inline constexpr bool kClaudePluginsDiscoveryDefault = false;
inline constexpr bool kClaudeMcpPluginDefault = true;
inline constexpr bool kRemoteApiEnabledDefault = true;

// The stored boolean under `key`: only the exact text "true" is true; an absent key, or a
// database that cannot be opened or read (logged as a warning), gives `fallback`.
bool read_bool_setting(std::string_view key, bool fallback);
// Stores "true" or "false" under `key`.
std::expected<Unit, AppError> store_bool_setting(std::string_view key, bool enabled);

// The remote-control API's fixed loopback port.
inline constexpr std::uint16_t kRemoteApiPort = 18925;

// The stored search folders as written; an empty list when there are none, when the database
// cannot be read, or when the stored text is not a JSON array of strings (logged). Never fails.
std::vector<std::string> read_houdini_search_paths();
// Trims each path, drops blank ones and repeats, stores the rest as a JSON array and returns it.
std::expected<std::vector<std::string>, AppError>
store_houdini_search_paths(const std::vector<std::string>& paths);

// Sets aside every value the store remembers, so that each is read from the database again:
// for a moment where a change made outside this process must count (the remote API started).
void forget_remembered_settings();

// 64 lowercase hexadecimal digits: two random version-4 UUIDs without their hyphens.
std::string new_remote_api_token();
// The stored token, or a new one stored first when the key is absent or empty. Callers that
// race on the first creation all get the token that was stored.
std::expected<std::string, AppError> get_or_create_remote_api_token();

} // namespace desktop::settings
