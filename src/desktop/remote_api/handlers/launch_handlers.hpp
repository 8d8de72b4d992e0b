// The remote commands that start Houdini or hython, over the launch they are handed: the table's
// handlers hand them the real one, tests their own, so that the arguments read and the answer
// built are checked without a Houdini.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/commands/sessions/session_commands.hpp"
#include "desktop/context/command_context.hpp"
#include "desktop/launch/hython.hpp"
#include "desktop/launch/launch_entry.hpp"
#include "desktop/remote_api/handlers/handlers.hpp"

namespace desktop::remote_api {

using LaunchHoudini =
    std::function<std::expected<LaunchResult, AppError>(const launch::LaunchRequest& request)>;

// A headless run as the remote command asks for it.
using launch::HythonRun;
using RunHython = std::function<std::expected<launch::HythonResult, AppError>(HythonRun run)>;

// `launch_project`: a remote launch never reopens a scene file.
HandlerResult handle_launch_project_with(nlohmann::json args, const LaunchHoudini& launch);
// `run_hython`: answers when the run has ended or been stopped.
HandlerResult handle_run_hython_with(nlohmann::json args, const RunHython& run);
// `sessions_restart`: the session ended and its project launched again through `relaunch`.
HandlerResult handle_sessions_restart_with(const context::CommandContext& context,
                                           nlohmann::json args,
                                           const commands::RelaunchProject& relaunch);

} // namespace desktop::remote_api
