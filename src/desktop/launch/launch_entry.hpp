// The front door of every Houdini launch (the launch command, the tray, the remote-control API
// and session restart): the project resolved by id, dev launches one at a time with their dev
// packages built first, then the launch pipeline.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "desktop/api/api_client.hpp"
#include "desktop/launch/launch_target.hpp"
#include "desktop/launch/profiler.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/launch_types.hpp"
#include "desktop/records/project.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::launch {

struct LaunchRequest {
  std::string project_id;
  bool use_dev_overrides = false;
  std::optional<ProfilerSpec> profiler;
  std::optional<std::string> hip_file;
};

// The body every entry shares: resolve the id (personal projects first, then the team cache),
// then the core.
std::expected<LaunchResult, AppError> launch_project_body(const webview::AppHandle& app,
                                                          const api::ApiClient& api,
                                                          const LaunchRequest& request);

// The core over a resolved project: the gate and the build of a dev launch, then the pipeline.
std::expected<LaunchResult, AppError>
launch_resolved_project(const webview::AppHandle& app, const Project& project, ProjectScope scope,
                        const LaunchRequest& request, const api::ApiClient& api);

// The entry of the tray, the remote-control API and session restart: the managed cloud client
// taken from the application.
std::expected<LaunchResult, AppError> launch_houdini_by_id(const webview::AppHandle& app,
                                                           const LaunchRequest& request);

} // namespace desktop::launch
