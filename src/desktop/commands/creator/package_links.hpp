// The reading commands over the package links of projects: dev-package overrides and local
// packages, as the local database holds them.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/api/types/app_error.hpp"
#include "desktop/api/types/package_links.hpp"
#include "desktop/commands/command_context.hpp"

namespace desktop::commands {

// Newest first.
std::expected<std::vector<DevPackage>, AppError> list_dev_packages(const CommandContext& context,
                                                                   std::string target_id);
// Every dev override of every target.
std::expected<std::vector<DevPackage>, AppError>
list_all_dev_packages(const CommandContext& context);
// Newest first.
std::expected<std::vector<LocalPackage>, AppError>
list_local_packages(const CommandContext& context, std::string target_id);

} // namespace desktop::commands
