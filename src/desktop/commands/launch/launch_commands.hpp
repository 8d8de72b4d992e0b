// The launch commands: `launch_project` and `sessions_restart`, both over the launch entry.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "desktop/api/types/app_error.hpp"
#include "desktop/api/types/launch_types.hpp"
#include "desktop/context/command_context.hpp"
#include "desktop/launch/profiler.hpp"

namespace desktop::commands::launch {

// The command `launch_project`.
std::expected<LaunchResult, AppError> launch_project_command(const CommandContext& context,
                                                             std::string project_id,
                                                             std::optional<bool> use_dev_overrides,
                                                             std::optional<ProfilerSpec> profiler);

// The command `sessions_restart`, over launch_houdini_by_id.
std::expected<LaunchResult, AppError>
sessions_restart_command(const CommandContext& context, std::string session_id,
                         std::optional<bool> use_dev_overrides);

} // namespace desktop::commands::launch
