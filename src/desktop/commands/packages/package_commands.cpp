#include "desktop/commands/packages/package_commands.hpp"

#include "desktop/packages/installed_packages.hpp"
#include "desktop/packages/package_discovery.hpp"

namespace desktop::commands {

std::expected<std::vector<packages::ZelPackage>, AppError>
zel_list_packages(const context::CommandContext&) {
  return packages::list_installed_zel_packages();
}

std::expected<Unit, AppError> zel_remove_package(const context::CommandContext&,
                                                 std::string package_name,
                                                 std::string package_version) {
  return packages::remove_installed_version(package_name, package_version);
}

std::expected<Unit, AppError> zel_open_package_install_dir(const context::CommandContext&,
                                                           std::string package_name,
                                                           std::string package_version) {
  return packages::open_package_install_dir(package_name, package_version);
}

std::expected<packages::PackageDiscovery, AppError>
zel_discover_packages(const context::CommandContext&, std::vector<std::string> package_specs,
                      std::optional<std::string> target_id) {
  return packages::discover_packages(package_specs, target_id);
}

} // namespace desktop::commands
