// The launch commands: `launch_project` and `sessions_restart`, both over the launch entry.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/launch/profiler.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/launch_types.hpp"

namespace desktop::commands::launch {

// The command `launch_project`.
std::expected<LaunchResult, AppError>
launch_project_command(const context::CommandContext& context, std::string project_id,
                       std::optional<bool> use_dev_overrides,
                       std::optional<desktop::launch::ProfilerSpec> profiler);

// The launch a session restart goes through: launch_houdini_by_id, reopening the scene.
std::expected<LaunchResult, AppError> relaunch_project(const context::CommandContext& context,
                                                       const std::string& project_id,
                                                       bool use_dev_overrides,
                                                       const std::optional<std::string>& hip_file);

// The command `sessions_restart`, over relaunch_project.
std::expected<LaunchResult, AppError>
sessions_restart_command(const context::CommandContext& context, std::string session_id,
                         std::optional<bool> use_dev_overrides);

} // namespace desktop::commands::launch
