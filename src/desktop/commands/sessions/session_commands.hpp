// The commands of the Sessions tab and of agents: list, kill, focus, name and restart the
// followed Houdini sessions, call into their bridge, and list and recover autosaves.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/launch_types.hpp"
#include "desktop/session/bridge_exec.hpp"
#include "desktop/session/recovery_candidate.hpp"
#include "desktop/session/session_actions.hpp"
#include "desktop/session/session_view.hpp"

namespace desktop::commands {

std::expected<std::vector<SessionView>, AppError>
sessions_list(const context::CommandContext& context);
std::expected<Unit, AppError> sessions_kill(const context::CommandContext& context,
                                            std::string session_id);

// `sessions_focus` over the window system, or over `focus` where tests answer it themselves.
std::expected<Unit, AppError> sessions_focus(const context::CommandContext& context,
                                             std::string session_id);
std::expected<Unit, AppError> sessions_focus(const context::CommandContext& context,
                                             std::string session_id,
                                             const session::FocusProcessWindow& focus);

std::expected<Unit, AppError> sessions_set_name(const context::CommandContext& context,
                                                std::string session_id,
                                                std::optional<std::string> name);
std::expected<std::vector<RecoveryCandidate>, AppError>
sessions_list_autosaves(const context::CommandContext& context);
std::expected<std::string, AppError> sessions_recover(const context::CommandContext& context,
                                                      std::string path);
std::expected<nlohmann::json, AppError> sessions_bridge_call(const context::CommandContext& context,
                                                             std::string session_id,
                                                             std::string method,
                                                             std::optional<nlohmann::json> params);
std::expected<BridgeExec, AppError> sessions_exec_python(const context::CommandContext& context,
                                                         std::string session_id, std::string code);

// The launch entry a restart goes through: project id, dev mode, the scene to reopen.
using RelaunchProject = std::function<std::expected<LaunchResult, AppError>(
    const context::CommandContext& context, const std::string& project_id, bool use_dev_overrides,
    const std::optional<std::string>& hip_file)>;

// `sessions_restart` over a launch entry: the session's process is ended (when it is still
// the session's) and its project launched again in the given mode or the session's own,
// reopening its scene. The old record stays until its exit is recorded.
std::expected<LaunchResult, AppError> restart_session(const context::CommandContext& context,
                                                      const std::string& session_id,
                                                      std::optional<bool> use_dev_overrides,
                                                      const RelaunchProject& relaunch);

} // namespace desktop::commands
