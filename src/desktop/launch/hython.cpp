#include "desktop/launch/hython.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/core.h>
#include <fmt/ranges.h>
#include <fstream>
#include <thread>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/project_target.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/executables.hpp"
#include "desktop/launch/dev_build.hpp"
#include "desktop/launch/env.hpp"
#include "desktop/launch/launch_target.hpp"
#include "desktop/packages/prepare_hooks.hpp"
#include "desktop/prepare/required_vars.hpp"
#include "desktop/projects/package_run.hpp"
#include "desktop/projects/package_sync.hpp"
#include "desktop/projects/project_folder.hpp"
#include "desktop/teams/sync/team_project_refresh.hpp"
#include "platform/process/pipe_read.hpp"
#include "platform/process/process.hpp"
#include "platform/process/process_id.hpp"
#include "platform/process/process_memory.hpp"

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kHythonTarget =
    "brackenfold_desktop_lib::commands::project::launch::hython";
constexpr std::uint64_t kMiB = 1024 * 1024;

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message)};
}

// A temporary script removed when the run ends, however it ends.
struct TempScript {
  fs::path path;
  ~TempScript() {
    if (!path.empty()) {
      std::error_code ec;
      fs::remove(path, ec);
    }
  }
};

struct StreamCapture {
  std::string bytes;
  bool cut = false;
};

// Reads the pipe to its end, keeping at most the stream limit.
void capture_pipe(platform::UniqueFd fd, StreamCapture& capture) {
  char buffer[8192];
  for (;;) {
    const auto got = platform::read_pipe_some(fd.get(), buffer, sizeof buffer);
    if (!got || *got == 0)
      return;
    const std::size_t room =
        kHythonStreamLimit - std::min(kHythonStreamLimit, capture.bytes.size());
    const std::size_t keep = std::min(room, *got);
    capture.bytes.append(buffer, keep);
    if (keep < *got)
      capture.cut = true;
  }
}

std::string captured_text(const StreamCapture& capture) {
  std::string text = base::text::to_utf8_lossy(capture.bytes);
  if (capture.cut)
    text += fmt::format("\n[brackenfold] output cut at {} MiB\n", kHythonStreamLimit / kMiB);
  return text;
}

struct ResolvedProject {
  Project project;
  ProjectScope scope = ProjectScope::Personal;
};

// A personal project as stored; a team project refreshed from the service with the user's draft
// over it.
std::expected<ResolvedProject, AppError> resolve_project(const api::ApiClient* api,
                                                         const std::string& project_id) {
  auto target = db::load_project_target(project_id);
  if (!target)
    return std::unexpected(std::move(target.error()));
  if (const Project* personal = target->personal())
    return ResolvedProject{*personal, personal_project_scope(*personal)};
  if (api == nullptr)
    return std::unexpected(
        error(ErrorCode::InternalError, "No cloud client: a team project cannot be resolved"));
  auto team = teams::sync::refresh_team_project_for_action(*api, project_id,
                                                           target->team()->organization_slug);
  if (!team)
    return std::unexpected(std::move(team.error()));
  return ResolvedProject{std::move(*team), ProjectScope::Team};
}

std::expected<fs::path, AppError> write_temp_script(const std::string& code) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (ec)
    return std::unexpected(
        error(ErrorCode::FilesystemError, "Failed to write temp hython script: " + ec.message()));
  const fs::path path = folder / fmt::format("bf-hython-{}-{}.py", platform::current_process_id(),
                                             nanos > 0 ? nanos : 0);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << code;
  out.close();
  if (!out) {
    fs::remove(path, ec);
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              "Failed to write temp hython script: could not write " + path.string()));
  }
  return path;
}

} // namespace

HythonLimits hython_limits(std::optional<std::uint64_t> timeout_secs,
                           std::optional<std::uint64_t> max_memory_mb,
                           std::uint64_t machine_memory_bytes) {
  HythonLimits limits;
  limits.timeout_secs =
      !timeout_secs ? 120 : (*timeout_secs == 0 ? 1 : std::min<std::uint64_t>(*timeout_secs, 1800));
  const std::uint64_t machine = std::max<std::uint64_t>(machine_memory_bytes / kMiB, 256);
  if (!max_memory_mb) {
    limits.cap_mb = machine / 2;
  } else if (*max_memory_mb == 0) {
    limits.watchdog = false;
  } else {
    limits.cap_mb = *max_memory_mb < 256 ? 256 : std::min(*max_memory_mb, machine);
  }
  return limits;
}

std::expected<HythonResult, AppError> run_hython_script(const HythonRun& run,
                                                        const api::ApiClient* api,
                                                        const DevBuildReporter& reporter) {
  const std::string& project_id = run.project_id;
  const auto& code = run.code;
  const auto& script_path = run.script_path;
  const auto& args = run.args;
  if (!code && !script_path)
    return std::unexpected(error(ErrorCode::ValidationError,
                                 "run_hython: one of `code` or `script_path` is required"));
  if (code && script_path)
    return std::unexpected(error(ErrorCode::ValidationError,
                                 "run_hython: provide either `code` or `script_path`, not both"));
  const HythonLimits limits = hython_limits(run.timeout_secs, run.max_memory_mb,
                                            platform::total_physical_memory_bytes().value_or(0));
  const bool dev = run.use_dev_overrides.value_or(false);

  auto resolved = resolve_project(api, project_id);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  const Project* project = &resolved->project;
  const auto packages = enabled_package_ids(*project);
  base::log::info(kHythonTarget,
                  "run_hython: project '{}' (id={}, houdini={}, packages={}, dev_overrides={})",
                  project->name, project->id, project->houdini_version, packages.size(), dev);
  if (dev) {
    auto outcome = build_dev_packages(reporter, project_id, get_dev_build_profile(project_id));
    if (!outcome)
      return std::unexpected(std::move(outcome.error()));
    if (outcome->ran && !outcome->success)
      return std::unexpected(
          error(ErrorCode::HoudiniError,
                fmt::format("Dev package build failed{} — see the build console.",
                            outcome->failed_package ? ": " + *outcome->failed_package : "")));
  }
  auto packages_run = projects::package_run(*project);
  if (auto checked = prepare::check_required_env_vars(*project, packages_run); !checked)
    return std::unexpected(std::move(checked.error()));
  auto folder = projects::set_up_project_folder(*project, dev, packages_run);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  if (!folder->kept_installed.empty())
    base::log::warn(kHythonTarget,
                    "run_hython: the package registry was unavailable; using the installed "
                    "versions of {}",
                    fmt::join(folder->kept_installed, ", "));
  const fs::path* project_dir = &folder->dir;
  if (!packages.empty())
    if (auto synced = projects::sync_project_packages(*project_dir, *project); !synced)
      return std::unexpected(std::move(synced.error()));
  const auto installations = houdini::discover_houdini_installations();
  auto root = resolve_houdini_root(installations, *project);
  if (!root)
    return std::unexpected(std::move(root.error()));
  auto hython = houdini::hython_path(*root);
  if (!hython)
    return std::unexpected(std::move(hython.error()));

  const fs::path packages_dir = *project_dir / ".zel" / "packages";
  std::error_code ec;
  const bool packages_present = fs::exists(fs::symlink_status(packages_dir, ec));
  auto variables = defer_package_declared_env_vars(prepare::project_env_map(*project), *project,
                                                   packages_present, packages_run.resolution());
  environment::EnvMap env = environment::build_child_env(
      packages_present ? std::optional<fs::path>(packages_dir) : std::nullopt, project->name,
      std::move(variables), project->env_var_methods);
  apply_remote_session_compat(env);
  apply_project_identity_env(env, *project, *project_dir, resolved->scope, dev);
  set_if_absent(env, "BF_HYTHON", "1");
  packages::run_bf_prepare_hooks(*project_dir, env);

  TempScript temp;
  fs::path script;
  if (code) {
    auto written = write_temp_script(*code);
    if (!written)
      return std::unexpected(std::move(written.error()));
    temp.path = *written;
    script = *written;
  } else {
    script = *script_path;
    if (!fs::is_regular_file(script, ec))
      return std::unexpected(
          error(ErrorCode::ValidationError, "run_hython: script not found: " + *script_path));
  }

  platform::SpawnOptions options;
  options.program = *hython;
  options.args.push_back(script.string());
  if (args)
    options.args.insert(options.args.end(), args->begin(), args->end());
  options.extra_env = env;
  options.working_dir = *project_dir;
  options.in = platform::Stdio::null();
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  options.hide_console_window = true;
  const auto started = Clock::now();
  auto child = platform::spawn(options);
  if (!child)
    return std::unexpected(
        error(ErrorCode::HoudiniError, fmt::format("Failed to spawn hython ({}): {}",
                                                   hython->string(), child.error().message())));
  StreamCapture out_capture;
  StreamCapture err_capture;
  std::thread out_reader(capture_pipe, child->take_stdout(), std::ref(out_capture));
  std::thread err_reader(capture_pipe, child->take_stderr(), std::ref(err_capture));

  HythonResult result;
  result.hython_path = base::text::path_to_utf8_lossy(*hython);
  if (!folder->kept_installed.empty())
    result.kept_installed_packages = std::move(folder->kept_installed);
  const auto deadline = started + std::chrono::seconds(limits.timeout_secs);
  auto next_sample = Clock::now();
  std::optional<std::string> wait_failure;
  for (;;) {
    const auto now = Clock::now();
    if (limits.watchdog && now >= next_sample) {
      next_sample = now + std::chrono::seconds(2);
      if (auto rss = platform::resident_memory_bytes(child->pid())) {
        const std::uint64_t mb = *rss / kMiB;
        result.peak_memory_mb = std::max(result.peak_memory_mb, mb);
        if (mb > limits.cap_mb) {
          base::log::warn(kHythonTarget,
                          "run_hython: killing hython for project {} — RSS {} MB exceeds cap {} MB",
                          project_id, mb, limits.cap_mb);
          (void)child->kill();
          (void)child->wait();
          result.mem_killed = true;
          break;
        }
      }
    }
    if (now >= deadline) {
      base::log::warn(kHythonTarget, "run_hython: killing hython for project {} after {}s timeout",
                      project_id, limits.timeout_secs);
      (void)child->kill();
      (void)child->wait();
      result.timed_out = true;
      break;
    }
    const auto until = limits.watchdog ? std::min(deadline, next_sample) : deadline;
    auto waited = child->wait_for(std::chrono::duration_cast<std::chrono::milliseconds>(
        until - Clock::now() + std::chrono::milliseconds(1)));
    if (!waited) {
      wait_failure = waited.error().message();
      break;
    }
    if (*waited) {
      result.exit_code = (*waited)->code;
      break;
    }
  }
  out_reader.join();
  err_reader.join();
  if (wait_failure)
    return std::unexpected(error(ErrorCode::HoudiniError, "hython wait failed: " + *wait_failure));
  result.stdout_text = captured_text(out_capture);
  result.stderr_text = captured_text(err_capture);
  if (result.mem_killed)
    result.stderr_text += fmt::format(
        "\n[brackenfold] run killed by memory watchdog: RSS exceeded {} MB (peak sampled {} MB). "
        "Raise max_memory_mb, pass 0 to disable, or split the work across smaller runs.\n",
        limits.cap_mb, result.peak_memory_mb);
  result.duration_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
  return result;
}

} // namespace desktop::launch
