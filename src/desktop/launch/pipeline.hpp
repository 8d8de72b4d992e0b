// The one path from a resolved project to a running Houdini: project folder, packages, the
// Houdini build and executable, the launch environment and log (this file's first half), then
// the profiler wrap, the session, its staging and the detached start (spawn.cpp).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/launch/launch_target.hpp"
#include "desktop/launch/profiler.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/launch_types.hpp"
#include "desktop/records/project.hpp"
#include "desktop/session/session_context.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::launch {

// What one run is given; the caller owns it for the run's length.
struct PipelineInputs {
  const webview::AppHandle* app = nullptr; // events; none in tools
  session::SessionContext sessions;
  const api::ApiClient* api = nullptr;
  std::string project_id;
  Project project;
  ProjectScope scope = ProjectScope::Personal;
  bool use_dev_overrides = false;
  std::uint64_t package_count = 0;
  std::optional<ProfilerSpec> profiler;
  std::optional<std::string> hip_file;
};

// What the first half hands the second.
struct PreparedLaunch {
  std::filesystem::path project_dir;
  std::filesystem::path houdini_root;
  std::filesystem::path executable;
  std::filesystem::path packages_dir;
  environment::EnvMap env;
  std::filesystem::path log_path;
  // "{name}@{version}" of each package kept at its installed version because the registries
  // could not be asked.
  std::vector<std::string> kept_installed;
};

// The whole pipeline. Every failure before the start leaves no session and no process.
std::expected<LaunchResult, AppError> run_launch_pipeline(const PipelineInputs& inputs);

// The first half, up to the open launch log.
std::expected<PreparedLaunch, AppError> prepare_launch(const PipelineInputs& inputs);

// The second half: profiler, session, staging and watchers, the detached start, the hand-over
// to the session layer, the last-used stamp and the launch activity.
std::expected<LaunchResult, AppError> spawn_and_hand_over(const PipelineInputs& inputs,
                                                          PreparedLaunch prepared);

} // namespace desktop::launch
