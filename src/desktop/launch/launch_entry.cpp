#include "desktop/launch/launch_entry.hpp"

#include <fmt/core.h>

#include "base/log/log.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/project_target.hpp"
#include "desktop/launch/dev_build.hpp"
#include "desktop/launch/dev_launch_gate.hpp"
#include "desktop/launch/pipeline.hpp"
#include "desktop/launch/progress.hpp"
#include "desktop/session/session_context.hpp"
#include "desktop/teams/sync/team_project_refresh.hpp"
#include "webview/app/app.hpp"

namespace desktop::launch {
namespace {

// "Dev package build failed{} — see the build console.", naming the package when known.
AppError failed_build_error(const DevBuildOutcome& outcome) {
  return AppError{ErrorCode::HoudiniError,
                  fmt::format("Dev package build failed{} — see the build console.",
                              outcome.failed_package ? ": " + *outcome.failed_package : "")};
}

} // namespace

std::expected<LaunchResult, AppError>
launch_resolved_project(const webview::AppHandle& app, const Project& project, ProjectScope scope,
                        const LaunchRequest& request, const api::ApiClient& api) {
  const auto package_count = enabled_package_ids(project).size();
  base::log::info(kLaunchTarget, "Launching project {} (houdini={}, packages={}, dev_overrides={})",
                  request.project_id, project.houdini_version, package_count,
                  request.use_dev_overrides);
  DevLaunchGate::Permit permit;
  bool dev_build_ran = false;
  const DevBuildReporter reporter = dev_build_reporter(&app);
  if (request.use_dev_overrides) {
    auto& gate = app.state<DevLaunchGate>();
    permit = gate.try_acquire();
    if (!permit.held()) {
      emit_launch_progress(&app, request.project_id, LaunchPhase::Resolving,
                           "Waiting for another dev build to finish...");
      permit = gate.acquire();
    }
    auto outcome =
        build_dev_packages(reporter, request.project_id, get_dev_build_profile(request.project_id));
    if (!outcome)
      return std::unexpected(std::move(outcome.error()));
    if (outcome->ran && !outcome->success)
      return std::unexpected(failed_build_error(*outcome));
    dev_build_ran = outcome->ran;
  }
  PipelineInputs inputs;
  inputs.app = &app;
  inputs.sessions = session::session_context(app);
  inputs.api = &api;
  inputs.project_id = request.project_id;
  inputs.project = project;
  inputs.scope = scope;
  inputs.use_dev_overrides = request.use_dev_overrides;
  inputs.package_count = package_count;
  inputs.profiler = request.profiler;
  inputs.hip_file = request.hip_file;
  auto result = run_launch_pipeline(inputs);
  if (!result && dev_build_ran)
    reporter.launch_error(result.error().message);
  return result;
}

std::expected<LaunchResult, AppError> launch_project_body(const webview::AppHandle& app,
                                                          const api::ApiClient& api,
                                                          const LaunchRequest& request) {
  auto target = db::load_project_target(request.project_id);
  if (!target)
    return std::unexpected(std::move(target.error()));
  if (const Project* personal = target->personal())
    return launch_resolved_project(app, *personal, personal_project_scope(*personal), request, api);
  // A team project launches from the service's current copy with the user's draft over it, the
  // same view that preparing it acts on.
  emit_launch_progress(&app, request.project_id, LaunchPhase::Syncing, "Checking for updates...");
  auto team = teams::sync::refresh_team_project_for_action(api, request.project_id,
                                                           target->team()->organization_slug);
  if (!team)
    return std::unexpected(std::move(team.error()));
  return launch_resolved_project(app, *team, ProjectScope::Team, request, api);
}

std::expected<LaunchResult, AppError> launch_houdini_by_id(const webview::AppHandle& app,
                                                           const LaunchRequest& request) {
  return launch_project_body(app, app.state<api::ApiClient>(), request);
}

} // namespace desktop::launch
