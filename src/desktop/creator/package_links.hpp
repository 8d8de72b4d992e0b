// The package links of projects: dev-package overrides (a published
// package's working folder, used by dev launches of any known project) and local packages (an
// unpublished folder, loaded by every launch of a personal project). Links are machine-local.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/records/package_links.hpp"
#include "desktop/records/unit.hpp"

namespace desktop::creator {

// The folder must exist; the target must be a known project. Replaces the link of the same
// name on that target; `name` and `path` are stored as given.
std::expected<DevPackage, AppError>
link_dev_package(const std::string& name, const std::string& path, const std::string& target_id);
// Newest first.
std::expected<std::vector<DevPackage>, AppError> dev_package_links(const std::string& target_id);
// Every dev override of every target.
std::expected<std::vector<DevPackage>, AppError> all_dev_package_links();
// Removing a link that does not exist succeeds.
std::expected<Unit, AppError> unlink_dev_package(const std::string& name,
                                                 const std::string& target_id);
// Shows the folder of the first dev link of that name (any target) in the file manager.
std::expected<Unit, AppError> show_dev_package_folder(const std::string& name);

// The folder must exist and the target be a personal project; the link's name is the folder
// manifest's package path (a minimal manifest is written when it has none). A different folder
// already linked under that name is refused.
std::expected<LocalPackage, AppError> link_local_package(const std::string& path,
                                                         const std::string& target_id);
// Newest first.
std::expected<std::vector<LocalPackage>, AppError>
local_package_links(const std::string& target_id);
std::expected<Unit, AppError> unlink_local_package(const std::string& name,
                                                   const std::string& target_id);
// Shows the linked folder of that name on that personal project in the file manager.
std::expected<Unit, AppError> show_local_package_folder(const std::string& name,
                                                        const std::string& target_id);

} // namespace desktop::creator
