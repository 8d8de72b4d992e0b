// A project's Claude Code marketplace folder: the plugin folders its packages ship, copied
// whole under unique names, and the `.claude-plugin/marketplace.json` that lists them.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "desktop/records/app_error.hpp"

namespace desktop::claude {

// One plugin folder a package declared: its canonical path and the package's name.
struct ClaudePluginSource {
  std::filesystem::path path;
  std::string package_name;

  bool operator==(const ClaudePluginSource&) const = default;
};

// <app home>/claude-projects/<name>; creates nothing.
std::expected<std::filesystem::path, AppError> claude_projects_dir(std::string_view name);

// Copies the folder's content into `to` (made with its parents). Links are never followed as
// folders: a link to a file inside the folder is copied as that file, any other link is skipped
// (logged). The first failure ends the copy and what was copied stays.
std::error_code copy_dir_recursive(const std::filesystem::path& from,
                                   const std::filesystem::path& to);

// Rebuilds the marketplace from scratch and returns its folder; with no sources, removes a
// stale folder (a failure only logged) and returns none.
std::expected<std::optional<std::filesystem::path>, AppError>
write_project_marketplace(const std::vector<ClaudePluginSource>& sources,
                          const std::filesystem::path& folder, std::string_view name);

} // namespace desktop::claude
