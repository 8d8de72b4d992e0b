#include "desktop/commands/creator/package_link_commands.hpp"

#include "desktop/creator/package_links.hpp"

namespace desktop::commands {

std::expected<DevPackage, AppError> add_dev_package(const context::CommandContext&,
                                                    std::string name, std::string path,
                                                    std::string target_id) {
  return creator::link_dev_package(name, path, target_id);
}

std::expected<std::vector<DevPackage>, AppError> list_dev_packages(const context::CommandContext&,
                                                                   std::string target_id) {
  return creator::dev_package_links(target_id);
}

std::expected<std::vector<DevPackage>, AppError>
list_all_dev_packages(const context::CommandContext&) {
  return creator::all_dev_package_links();
}

std::expected<Unit, AppError> remove_dev_package(const context::CommandContext&, std::string name,
                                                 std::string target_id) {
  return creator::unlink_dev_package(name, target_id);
}

std::expected<Unit, AppError> open_dev_package_dir(const context::CommandContext&,
                                                   std::string name) {
  return creator::show_dev_package_folder(name);
}

std::expected<LocalPackage, AppError> add_local_package(const context::CommandContext&,
                                                        std::string path, std::string target_id) {
  return creator::link_local_package(path, target_id);
}

std::expected<std::vector<LocalPackage>, AppError>
list_local_packages(const context::CommandContext&, std::string target_id) {
  return creator::local_package_links(target_id);
}

std::expected<Unit, AppError> remove_local_package(const context::CommandContext&, std::string name,
                                                   std::string target_id) {
  return creator::unlink_local_package(name, target_id);
}

std::expected<Unit, AppError> open_local_package_dir(const context::CommandContext&,
                                                     std::string name, std::string target_id) {
  return creator::show_local_package_folder(name, target_id);
}

} // namespace desktop::commands
