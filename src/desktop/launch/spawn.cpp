// The second half of the launch pipeline: from the open launch log to a Houdini the session
// layer follows.
#include <ctime>
#include <fmt/core.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/text/utf8.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"
#include "desktop/launch/pipeline.hpp"
#include "desktop/launch/profiled_command.hpp"
#include "desktop/launch/progress.hpp"
#include "desktop/session/ipc/endpoint.hpp"
#include "desktop/session/launcher.hpp"
#include "desktop/session/packages.hpp"
#include "desktop/session/watcher/watch_plan.hpp"
#include "platform/host.hpp"

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

std::expected<std::optional<ProfiledCommand>, AppError>
wrap_in_profiler(const PipelineInputs& inputs, const fs::path& executable) {
  if (!inputs.profiler)
    return std::nullopt;
  auto folder = environment::profiles_dir();
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  if (auto made = environment::create_app_dir_all(*folder); !made)
    return std::unexpected(AppError{ErrorCode::FilesystemError,
                                    fmt::format("Failed to create profiles dir {}: {}",
                                                folder->string(), made.error().message())});
  const fs::path base = *folder / fmt::format("{}-{}", inputs.project_id, utc_stamp());
  auto command =
      build_profiled_command(*inputs.profiler, base::text::path_to_utf8_lossy(executable), base);
  if (!command)
    return std::unexpected(std::move(command.error()));
  std::vector<std::string> quoted;
  for (const auto& arg : command->args)
    quoted.push_back(fmt::format("\"{}\"", arg));
  base::log::info(kLaunchTarget, "Profile launch: wrapping Houdini with '{}' (args: [{}])",
                  command->program, fmt::join(quoted, ", "));
  return std::optional<ProfiledCommand>(std::move(*command));
}

void add_scene(const PipelineInputs& inputs, platform::SpawnOptions& command) {
  if (!inputs.hip_file)
    return;
  std::error_code ec;
  if (fs::is_regular_file(*inputs.hip_file, ec)) {
    base::log::info(kLaunchTarget, "Launch will reopen scene: {}", *inputs.hip_file);
    command.args.push_back(*inputs.hip_file);
  } else {
    base::log::warn(kLaunchTarget,
                    "Launch: recorded scene '{}' no longer exists on disk; opening a fresh scene",
                    *inputs.hip_file);
  }
}

// Dev launches: the session's own package folder with copies of its dev-linked packages, and
// the watchers that keep the copies in step with the workspaces.
void stage_dev_packages(const PipelineInputs& inputs, const PreparedLaunch& prepared,
                        const std::string& session_id, platform::SpawnOptions& command) {
  if (!inputs.use_dev_overrides) {
    base::log::debug(kLaunchTarget,
                     "Production launch for session {}: skipping dev-package staging", session_id);
    return;
  }
  auto root = session::session_staging_dir();
  if (!root) {
    base::log::warn(kLaunchTarget,
                    "Cannot resolve session staging root: {} — keeping project-shared "
                    "HOUDINI_PACKAGE_DIR",
                    root.error().message);
    return;
  }
  const auto workspaces = build_dev_workspace_map(inputs.project_id);
  auto staged =
      session::stage_session_packages(session_id, prepared.packages_dir, *root, workspaces);
  if (!staged) {
    base::log::warn(kLaunchTarget,
                    "Per-session package staging failed for session {}: {} — falling back to "
                    "project dir",
                    session_id, staged.error().message);
    return;
  }
  if (!*staged)
    return;
  const std::string packages_dir = base::text::path_to_utf8_lossy((*staged)->packages_dir);
  base::log::info(kLaunchTarget, "Per-session HOUDINI_PACKAGE_DIR for session {}: {}", session_id,
                  packages_dir);
  command.extra_env["HOUDINI_PACKAGE_DIR"] = packages_dir;
  const auto hotl = session::hotl_path(prepared.houdini_root);
  std::vector<session::WatchPlan> plans;
  for (const auto& package : (*staged)->staged_packages) {
    base::log::debug(kLaunchTarget, "Watcher plan for session {} package={}: {} -> {}", session_id,
                     package.name, package.source.string(), package.staged.string());
    plans.push_back(session::WatchPlan{package.source, package.staged, session_id, hotl});
  }
  if (plans.empty())
    return;
  auto handle = session::start_session_watchers(inputs.sessions, plans);
  if (!handle) {
    base::log::warn(kLaunchTarget, "Session {}: watchers not started: {}", session_id,
                    handle.error().message);
    return;
  }
  if (inputs.sessions.watchers)
    inputs.sessions.watchers->register_watcher_handle(session_id, std::move(*handle));
}

// A start that failed leaves nothing of its session behind: record, watchers, staging.
void discard_session(const PipelineInputs& inputs, const std::string& session_id) {
  if (inputs.sessions.registry)
    inputs.sessions.registry->remove_session(session_id);
  if (inputs.sessions.watchers)
    inputs.sessions.watchers->remove_watcher_handle(session_id);
  if (auto root = session::session_staging_dir()) {
    std::error_code ec;
    fs::remove_all(*root / session_id, ec);
  }
}

// Houdini runs from here on: what still fails is told in the log, never as the launch's error,
// so that a retry cannot start a second Houdini.
void stamp_last_used(const PipelineInputs& inputs) {
  if (inputs.scope == ProjectScope::Team) {
    auto db = db::open_db();
    auto stamped = db ? db::touch_cached_project(*db, inputs.project_id)
                      : std::expected<void, AppError>(std::unexpected(db.error()));
    if (!stamped)
      base::log::warn(kLaunchTarget, "Launched project {}, but: {}", inputs.project_id,
                      stamped.error().message);
    return;
  }
  if (auto stamped = update_project_last_used(inputs.project_id); !stamped)
    base::log::warn(kLaunchTarget, "Launched project {}, but: {}", inputs.project_id,
                    stamped.error().message);
}

// The report goes on after the launch has answered: a service that is slow or never answers
// holds up neither the answer nor the user, who already has Houdini. Its attempts are the
// sender's few; it owns all it uses, so the launch's inputs may go before it ends, and at exit
// it is left unfinished like any other pending work.
void record_launch_activity(const PipelineInputs& inputs) {
  if (inputs.api == nullptr)
    return;
  nlohmann::ordered_json body;
  body["projectName"] = inputs.project.name;
  body["houdiniVersion"] = inputs.project.houdini_version;
  body["platform"] = std::string(platform::host().platform_name);
  auto report = [api = inputs.api->share(), body = std::move(body),
                 project_id = inputs.project_id] {
    auto sent = api::send_authed_json_value(api, "/v1/activity/launch", body);
    if (sent)
      base::log::debug(kLaunchTarget, "Recorded launch activity event");
    else
      base::log::debug(kLaunchTarget, "Launch activity of project {} not recorded: {}", project_id,
                       sent.error().message);
  };
  base::log::debug(kLaunchTarget, "Launch activity of project {} is sent in the background",
                   inputs.project_id);
  // Handed to the runtime's pool for work that holds its thread, from one of its own threads.
  auto shared = std::make_shared<decltype(report)>(std::move(report));
  inputs.sessions.spawn([shared] {
    if (auto* runtime = base::runtime::Runtime::current())
      runtime->post_blocking([shared] { (*shared)(); });
    else
      (*shared)();
  });
}

} // namespace

std::expected<LaunchResult, AppError> spawn_and_hand_over(const PipelineInputs& inputs,
                                                          PreparedLaunch prepared) {
  auto profiled = wrap_in_profiler(inputs, prepared.executable);
  if (!profiled)
    return std::unexpected(std::move(profiled.error()));
  emit_launch_progress(inputs.app, inputs.project_id, LaunchPhase::Launching,
                       "Starting Houdini...");

  platform::SpawnOptions command;
  if (*profiled) {
    command.program = (*profiled)->program;
    command.args = (*profiled)->args;
  } else {
    command.program = prepared.executable;
  }
  command.extra_env = prepared.env;
  command.out = platform::Stdio::file(prepared.log_path, true);
  command.err = platform::Stdio::file(prepared.log_path, true);
  command.hide_console_window = true;
  add_scene(inputs, command);

  if (!inputs.sessions.registry)
    return std::unexpected(AppError{ErrorCode::InternalError, "Session registry is not available"});
  const auto& registry = *inputs.sessions.registry;
  const auto ids = registry.register_new_session(inputs.project_id, SessionSource::Spawned);
  registry.update_session(ids.session_id, [&](Session& session) {
    session.use_dev_overrides = inputs.use_dev_overrides;
  });
  stage_dev_packages(inputs, prepared, ids.session_id, command);
  if (auto endpoint = session::session_ipc_endpoint())
    for (auto& [name, value] : session::session_env_vars(ids, *endpoint))
      command.extra_env[name] = value;

  auto child = session::spawn_detached_process(command);
  if (!child) {
    discard_session(inputs, ids.session_id);
    const std::string why = child.error().message();
    if (*profiled)
      return std::unexpected(AppError{
          ErrorCode::HoudiniError,
          fmt::format("Failed to launch Houdini under profiler '{}': {}. Is '{}' installed and on "
                      "PATH?",
                      (*profiled)->program, why, (*profiled)->program)});
    return std::unexpected(AppError{ErrorCode::HoudiniError, "Failed to launch Houdini: " + why});
  }
  const auto pid = static_cast<std::uint32_t>(child->pid());
  base::log::info(kLaunchTarget, "Spawned Houdini with PID {} (log: {})", pid,
                  prepared.log_path.string());
  // The session is checked later against the program really started: for a profile launch,
  // the profiler.
  fs::path started = command.program;
  if (auto exe = platform::executable_path(static_cast<int>(pid)); exe && *profiled)
    started = *exe;
  session::track_spawned_session(inputs.sessions, ids.session_id, pid, started, std::move(*child));

  stamp_last_used(inputs);
  record_launch_activity(inputs);
  emit_launch_progress(inputs.app, inputs.project_id, LaunchPhase::Complete,
                       "Houdini launched successfully");

  LaunchResult result;
  result.success = true;
  result.process_id = pid;
  result.log_path = base::text::path_to_utf8_lossy(prepared.log_path);
  if (!prepared.kept_installed.empty())
    result.kept_installed_packages = std::move(prepared.kept_installed);
  if (*profiled && (*profiled)->report_path)
    result.report_path = base::text::path_to_utf8_lossy(*(*profiled)->report_path);
  return result;
}

} // namespace desktop::launch
