// A project's Claude Code marketplace as far as removing a project needs it: its name and its
// removal (the registry entry and the marketplace folder).
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::claude {

// "brackenfold-{scope}-{project}", both slugified.
std::string project_marketplace_name(std::string_view scope, std::string_view project_name);

// The marketplace a project owns: the project's name when no other project holds that folder,
// else the first of "{name}-2", "{name}-3"... that is free or already the project's own, so
// that two projects whose names slug alike never share or remove each other's marketplace.
std::expected<std::string, AppError> owned_marketplace_name(std::string_view scope,
                                                            std::string_view project_name,
                                                            std::string_view project_id);
// Marks a freshly written marketplace folder as the project's.
std::expected<void, AppError> claim_marketplace_folder(const std::filesystem::path& folder,
                                                       std::string_view project_id);
// The name of the marketplace the project holds now; else the plain name when no folder holds
// it (or one from before folders had owners); else none.
std::optional<std::string> find_owned_marketplace(std::string_view scope,
                                                  std::string_view project_name,
                                                  std::string_view project_id);

// Unregisters the marketplace from Claude Code's registry and removes its folder under
// `~/.brackenfold/claude-projects/` when present. filesystem_error "Failed to remove
// marketplace dir {}: {}" when the folder cannot be removed.
std::expected<void, AppError> remove_project_marketplace(std::string_view name);

} // namespace desktop::claude
