// The dev-build commands: a build of the project's dev-overridden packages, the profile it
// builds, the projects on "debug", and the latest build's buffered output.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/launch/dev_build_events.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands::launch {

// The profile defaults to "release".
std::expected<desktop::launch::DevBuildOutcome, AppError>
build_dev_packages_command(const context::CommandContext& context, std::string project_id,
                           std::optional<std::string> profile);

std::expected<std::string, AppError>
get_dev_build_profile_command(const context::CommandContext& context, std::string project_id);
std::expected<Unit, AppError> set_dev_build_profile(const context::CommandContext& context,
                                                    std::string project_id, std::string profile);
std::expected<std::vector<std::string>, AppError>
list_debug_build_projects(const context::CommandContext& context);

std::expected<desktop::launch::DevBuildSnapshot, AppError>
dev_build_snapshot(const context::CommandContext& context);

} // namespace desktop::commands::launch
