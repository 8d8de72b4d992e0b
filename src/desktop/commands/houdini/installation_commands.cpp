#include "desktop/commands/houdini/installation_commands.hpp"

#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/uninstall.hpp"

namespace desktop::commands::houdini {

std::expected<std::vector<HoudiniInstallation>, AppError>
discover_houdini_installations_command(const context::CommandContext&) {
  return desktop::houdini::discover_houdini_installations();
}

std::expected<HoudiniInstallation, AppError>
validate_houdini_installation_command(const context::CommandContext&, std::string path) {
  return desktop::houdini::validate_houdini_installation(path);
}

std::expected<Unit, AppError> uninstall_houdini_command(const context::CommandContext&,
                                                        std::string path) {
  return desktop::houdini::uninstall_houdini(std::move(path));
}

std::expected<Unit, AppError> uninstall_houdini_batch_command(const context::CommandContext&,
                                                              std::vector<std::string> paths) {
  return desktop::houdini::uninstall_houdini_batch(std::move(paths));
}

} // namespace desktop::commands::houdini
