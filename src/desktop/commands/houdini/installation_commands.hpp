// The commands over the Houdini installations of this machine: discovery, the check of a folder
// the user names, and uninstalls.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/houdini_installation.hpp"

namespace desktop::commands::houdini {

std::expected<std::vector<HoudiniInstallation>, AppError>
discover_houdini_installations_command(const context::CommandContext& context);

std::expected<HoudiniInstallation, AppError>
validate_houdini_installation_command(const context::CommandContext& context, std::string path);

std::expected<Unit, AppError> uninstall_houdini_command(const context::CommandContext& context,
                                                        std::string path);
std::expected<Unit, AppError>
uninstall_houdini_batch_command(const context::CommandContext& context,
                                std::vector<std::string> paths);

} // namespace desktop::commands::houdini
