// The commands over the package links of projects: dev-package overrides (a published
// package's working folder, used by dev launches of any known project) and local packages (an
// unpublished folder, loaded by every launch of a personal project). Links are machine-local.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/package_links.hpp"

namespace desktop::commands {

// The folder must exist; the target must be a known project. Replaces the link of the same
// name on that target; `name` and `path` are stored as given.
std::expected<DevPackage, AppError> add_dev_package(const CommandContext& context, std::string name,
                                                    std::string path, std::string target_id);
// Newest first.
std::expected<std::vector<DevPackage>, AppError> list_dev_packages(const CommandContext& context,
                                                                   std::string target_id);
// Every dev override of every target.
std::expected<std::vector<DevPackage>, AppError>
list_all_dev_packages(const CommandContext& context);
// Removing a link that does not exist succeeds.
std::expected<Unit, AppError> remove_dev_package(const CommandContext& context, std::string name,
                                                 std::string target_id);
// Shows the folder of the first dev link of that name (any target) in the file manager.
std::expected<Unit, AppError> open_dev_package_dir(const CommandContext& context, std::string name);

// The folder must exist and the target be a personal project; the link's name is the folder
// manifest's package path (a minimal manifest is written when it has none). A different folder
// already linked under that name is refused.
std::expected<LocalPackage, AppError> add_local_package(const CommandContext& context,
                                                        std::string path, std::string target_id);
// Newest first.
std::expected<std::vector<LocalPackage>, AppError>
list_local_packages(const CommandContext& context, std::string target_id);
std::expected<Unit, AppError> remove_local_package(const CommandContext& context, std::string name,
                                                   std::string target_id);
// Shows the linked folder of that name on that personal project in the file manager.
std::expected<Unit, AppError> open_local_package_dir(const CommandContext& context,
                                                     std::string name, std::string target_id);

} // namespace desktop::commands
