// Claude Code's registry of known marketplaces (~/.claude/plugins/known_marketplaces.json) and
// the JSON file reading and writing that the Claude Code integration shares: documents written
// pretty with two-space indentation, members in ascending byte order of their keys, no
// trailing line end, in place.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "desktop/records/app_error.hpp"

namespace desktop::claude {

// An absent or blank file is an empty object; any document shape is returned.
std::expected<nlohmann::json, AppError> read_json_file(const std::filesystem::path& path);
// The document written pretty in place; the system's error when it cannot be.
std::error_code write_json_in_place(const std::filesystem::path& path, const nlohmann::json& value);
std::expected<void, AppError> write_json_file(const std::filesystem::path& path,
                                              const nlohmann::json& value);

// <home>/.claude/plugins/known_marketplaces.json; filesystem_error "Could not resolve home
// directory for Claude config" without a home folder.
std::expected<std::filesystem::path, AppError> known_marketplaces_path();

// Records the marketplace folder under the name (source, install location, time of writing),
// keeping every other member; an entry that already names the same folder is left as it is.
std::expected<void, AppError> register_claude_marketplace(std::string_view name,
                                                          const std::filesystem::path& folder);

// Removes the marketplace's entry (and nothing else) from the registry. A missing registry, a
// missing entry or a registry that cannot be read (logged) leave the file alone and succeed.
std::expected<void, AppError> unregister_claude_marketplace(std::string_view name);

} // namespace desktop::claude
