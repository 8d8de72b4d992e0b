// A project's Claude Code marketplace as far as removing a project needs it: its name and its
// removal (the registry entry and the marketplace folder).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "desktop/api/types/app_error.hpp"

namespace desktop::commands {

// "brackenfold-{scope}-{project}", both slugified.
std::string project_marketplace_name(std::string_view scope, std::string_view project_name);

// Unregisters the marketplace from Claude Code's registry and removes its folder under
// `~/.brackenfold/claude-projects/` when present. filesystem_error "Failed to remove
// marketplace dir {}: {}" when the folder cannot be removed.
std::expected<void, AppError> remove_project_marketplace(std::string_view name);

} // namespace desktop::commands
