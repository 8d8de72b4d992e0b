#include "desktop/commands/launch/launch_commands.hpp"

#include "desktop/api/api_client.hpp"
#include "desktop/commands/sessions/session_commands.hpp"
#include "desktop/context/managed_state.hpp"
#include "desktop/launch/launch_entry.hpp"
#include "webview/app/app.hpp"

namespace desktop::commands::launch {

std::expected<LaunchResult, AppError>
launch_project_command(const context::CommandContext& context, std::string project_id,
                       std::optional<bool> use_dev_overrides,
                       std::optional<desktop::launch::ProfilerSpec> profiler) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  desktop::launch::LaunchRequest request{std::move(project_id), use_dev_overrides.value_or(false),
                                         std::move(profiler), std::nullopt};
  return desktop::launch::launch_project_body(*context.app, **api, request);
}

std::expected<LaunchResult, AppError> relaunch_project(const context::CommandContext& context,
                                                       const std::string& project_id,
                                                       bool use_dev_overrides,
                                                       const std::optional<std::string>& hip_file) {
  if (context.app == nullptr)
    return std::unexpected(AppError{ErrorCode::InternalError, "No application is running"});
  return desktop::launch::launch_houdini_by_id(
      *context.app,
      desktop::launch::LaunchRequest{project_id, use_dev_overrides, std::nullopt, hip_file});
}

std::expected<LaunchResult, AppError>
sessions_restart_command(const context::CommandContext& context, std::string session_id,
                         std::optional<bool> use_dev_overrides) {
  return restart_session(context, session_id, use_dev_overrides, relaunch_project);
}

} // namespace desktop::commands::launch
