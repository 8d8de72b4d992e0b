// The commands that ready a project for launch: its package requests checked against the
// registries, and its whole preparation with "preparation-progress-event" progress.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/projects/verify_types.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands::project {

std::expected<projects::PackageVerifyReport, AppError>
verify_project_packages(const context::CommandContext& context,
                        std::vector<std::string> package_specs,
                        std::optional<std::string> target_id);

std::expected<Unit, AppError> prepare_project_command(const context::CommandContext& context,
                                                      std::string project_id);

} // namespace desktop::commands::project
