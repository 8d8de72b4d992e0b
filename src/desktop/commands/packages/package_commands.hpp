// The commands over installed packages and a project's package requests: the store's list, the
// removal of one version, its folder shown in the file manager, and what the requests bring.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/packages/package_types.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

std::expected<std::vector<packages::ZelPackage>, AppError>
zel_list_packages(const context::CommandContext& context);

std::expected<Unit, AppError> zel_remove_package(const context::CommandContext& context,
                                                 std::string package_name,
                                                 std::string package_version);

std::expected<Unit, AppError> zel_open_package_install_dir(const context::CommandContext& context,
                                                           std::string package_name,
                                                           std::string package_version);

std::expected<packages::PackageDiscovery, AppError>
zel_discover_packages(const context::CommandContext& context,
                      std::vector<std::string> package_specs, std::optional<std::string> target_id);

} // namespace desktop::commands
