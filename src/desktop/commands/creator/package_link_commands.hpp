// The commands over the package links of projects: dev-package overrides and local packages.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/package_links.hpp"

namespace desktop::commands {

std::expected<DevPackage, AppError> add_dev_package(const context::CommandContext& context,
                                                    std::string name, std::string path,
                                                    std::string target_id);
std::expected<std::vector<DevPackage>, AppError>
list_dev_packages(const context::CommandContext& context, std::string target_id);
std::expected<std::vector<DevPackage>, AppError>
list_all_dev_packages(const context::CommandContext& context);
std::expected<Unit, AppError> remove_dev_package(const context::CommandContext& context,
                                                 std::string name, std::string target_id);
std::expected<Unit, AppError> open_dev_package_dir(const context::CommandContext& context,
                                                   std::string name);

std::expected<LocalPackage, AppError> add_local_package(const context::CommandContext& context,
                                                        std::string path, std::string target_id);
std::expected<std::vector<LocalPackage>, AppError>
list_local_packages(const context::CommandContext& context, std::string target_id);
std::expected<Unit, AppError> remove_local_package(const context::CommandContext& context,
                                                   std::string name, std::string target_id);
std::expected<Unit, AppError> open_local_package_dir(const context::CommandContext& context,
                                                     std::string name, std::string target_id);

} // namespace desktop::commands
