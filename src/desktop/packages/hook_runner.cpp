#include "desktop/packages/hook_runner.hpp"

#include <fmt/format.h>

#include <charconv>
#include <thread>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/process/child_output.hpp"
#include "desktop/process/process.hpp"
#include "platform/host.hpp"
#include "platform/process/pipe_read.hpp"
#include "zel/core/project/package_env.hpp"
#include "zel/core/python/script_env.hpp"

namespace desktop::packages {
namespace {

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

// Copies the hook's error stream into the log on a thread of its own; nobody waits for it.
void log_error_stream(std::string tag, platform::UniqueFd pipe) {
  if (!pipe)
    return;
  auto job = [tag = std::move(tag), pipe = std::move(pipe)]() mutable {
    process::log_child_output(std::move(tag), std::move(pipe), true);
  };
  if (auto* runtime = base::runtime::Runtime::current()) {
    runtime->post_blocking(std::move(job));
  } else {
    std::thread(std::move(job)).detach();
  }
}

std::string exit_description(const platform::ExitStatus& status) {
  if (status.signal())
    return "no exit code (terminated by signal)";
  return fmt::format("code {}", status.code);
}

// Stops a hook that overran its bounds, with what it started, and reaps it.
void stop_hook(platform::Child& child, std::string_view tag) {
  if (auto killed = child.kill_group(); !killed)
    base::log::warn(kHooksTarget, "[{}] could not stop the hook: {}", tag,
                    killed.error().message());
  (void)child.wait();
}

} // namespace

std::chrono::seconds hook_time_limit() {
  auto db = db::open_db();
  if (!db)
    return kDefaultHookTimeLimit;
  auto stored = db::meta_get(*db, kHookTimeLimitKey);
  if (!stored || !*stored)
    return kDefaultHookTimeLimit;
  const std::string& text = **stored;
  std::int64_t seconds = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (failed != std::errc() || end != text.data() + text.size() || seconds <= 0) {
    base::log::warn(kHooksTarget, "Ignoring setting '{}' = '{}': not a positive number of seconds",
                    kHookTimeLimitKey, text);
    return kDefaultHookTimeLimit;
  }
  return std::chrono::seconds(seconds);
}

HookBounds automatic_hook_bounds() {
  return HookBounds{hook_time_limit(), kMaxHookStdoutBytes};
}

std::expected<std::optional<std::string>, AppError>
run_hook_script(const std::filesystem::path& package_folder,
                const ::zel::package::PackageManifest& manifest, std::string_view hook_name,
                const std::optional<environment::EnvMap>& extra_vars, const HookBounds& bounds) {
  auto entry = ::zel::package::manifest_script_entry(manifest, hook_name);
  if (!entry)
    return std::nullopt;
  auto command = ::zel::package::script_cmd_for_os(*entry, platform::host().platform_name);
  if (!command)
    return std::nullopt;

  const std::string root = base::text::path_to_utf8_lossy(package_folder);
  const std::string& display_name = manifest.package.name;
  environment::EnvMap env{{"ZEL_PACKAGE_ROOT", root}};
  if (extra_vars) {
    for (const auto& [name, value] : *extra_vars)
      env[name] = value;
  }
  const std::string tag = fmt::format("{}:{}", hook_name, display_name);

  auto venv = ::zel::core::prepare_script_venv(*entry);
  if (!venv)
    return std::unexpected(error(ErrorCode::PackageError,
                                 fmt::format("Failed to prepare environment for {} hook on {}: {}",
                                             hook_name, display_name, venv.error().message())));
  ::zel::core::apply_package_env(*venv, env);

  base::log::info(kHooksTarget, "Running {} hook for {} at {}: {}", hook_name, display_name, root,
                  *command);
  if (venv->path_prepend)
    base::log::debug(kHooksTarget, "[{}] using venv bin: {}", tag,
                     base::text::path_to_utf8_lossy(*venv->path_prepend));

  const auto started = std::chrono::steady_clock::now();
  auto child = process::spawn_command_line(*command, package_folder, env, tag, "hook",
                                           /*own_process_group=*/true);
  if (!child)
    return std::unexpected(std::move(child.error()));
  log_error_stream(tag, child->take_stderr());

  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (bounds.time_limit)
    deadline = started + *bounds.time_limit;
  platform::UniqueFd out = child->take_stdout();
  platform::BoundedRead read;
  if (out) {
    auto got = platform::read_pipe_bounded(out.get(), deadline, bounds.max_stdout_bytes);
    out.reset();
    if (!got) {
      stop_hook(*child, tag);
      return std::unexpected(
          error(ErrorCode::InternalError, "Failed to read hook stdout: " + got.error().message()));
    }
    read = std::move(*got);
  }
  if (read.end == platform::BoundedRead::End::TimedOut) {
    stop_hook(*child, tag);
    base::log::warn(kHooksTarget, "[{}] still running after the hook time limit of {} s; killed",
                    tag, bounds.time_limit->count());
    return std::unexpected(
        error(ErrorCode::PackageError,
              fmt::format("{} was killed after running longer than the hook time limit of {} s "
                          "(see desktop log under [{}] for details)",
                          hook_name, bounds.time_limit->count(), tag)));
  }
  if (read.end == platform::BoundedRead::End::TooLarge) {
    stop_hook(*child, tag);
    base::log::warn(kHooksTarget, "[{}] wrote more than {} bytes to stdout; killed", tag,
                    bounds.max_stdout_bytes);
    return std::unexpected(
        error(ErrorCode::PackageError,
              fmt::format("{} failed: its output exceeded {} MiB (see desktop "
                          "log under [{}] for details)",
                          hook_name, bounds.max_stdout_bytes / (1024 * 1024), tag)));
  }
  if (!base::text::is_valid_utf8(read.bytes)) {
    stop_hook(*child, tag);
    return std::unexpected(error(ErrorCode::InternalError,
                                 "Failed to read hook stdout: stream did not contain valid UTF-8"));
  }

  // The output has ended; what is left of the time limit bounds the exit too.
  std::expected<std::optional<platform::ExitStatus>, std::error_code> waited;
  if (deadline) {
    const auto left = std::max(std::chrono::milliseconds(0),
                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                   *deadline - std::chrono::steady_clock::now()));
    waited = child->wait_for(left);
  } else {
    auto status = child->wait();
    waited = status ? std::expected<std::optional<platform::ExitStatus>, std::error_code>(*status)
                    : std::unexpected(status.error());
  }
  if (!waited)
    return std::unexpected(
        error(ErrorCode::InternalError, "Failed to wait for hook: " + waited.error().message()));
  if (!*waited) {
    stop_hook(*child, tag);
    return std::unexpected(
        error(ErrorCode::PackageError,
              fmt::format("{} was killed after running longer than the hook time limit of {} s "
                          "(see desktop log under [{}] for details)",
                          hook_name, bounds.time_limit->count(), tag)));
  }
  const platform::ExitStatus status = **waited;
  base::log::info(kHooksTarget, "[{}] exited with {} ({} bytes on stdout)", tag,
                  exit_description(status), read.bytes.size());
  if (status.success())
    return std::optional<std::string>(std::move(read.bytes));
  const std::string code = status.signal() ? "unknown" : std::to_string(status.code);
  return std::unexpected(
      error(ErrorCode::PackageError,
            fmt::format("{} failed with exit code {} (see desktop log under [{}] for details)",
                        hook_name, code, tag)));
}

std::expected<std::optional<HookEnvVars>, AppError>
run_env_hook(const std::filesystem::path& package_folder,
             const ::zel::package::PackageManifest& manifest, std::string_view hook_name,
             const std::optional<environment::EnvMap>& extra_vars, const HookBounds& bounds) {
  auto output = run_hook_script(package_folder, manifest, hook_name, extra_vars, bounds);
  if (!output)
    return std::unexpected(std::move(output.error()));
  if (!*output)
    return std::nullopt;
  const std::string_view trimmed = base::text::trim_whitespace(**output);
  auto vars = parse_setup_hook_output(trimmed, hook_name);
  if (!vars)
    return std::unexpected(std::move(vars.error()));
  const std::string& display_name = manifest.package.name;
  if (vars->empty() && !trimmed.empty())
    base::log::warn(kHooksTarget,
                    "[{}:{}] produced {} bytes of stdout but no env vars \u2014 expected a "
                    "top-level \"envVars\" object; check the payload's key spelling",
                    hook_name, display_name, trimmed.size());
  std::string names;
  for (const auto& [name, var] : *vars)
    names += (names.empty() ? "" : ", ") + name;
  base::log::debug(kHooksTarget, "[{}:{}] returned {} env var(s){}{}", hook_name, display_name,
                   vars->size(), vars->empty() ? "" : ": ", names);
  return std::optional<HookEnvVars>(std::move(*vars));
}

std::expected<bool, AppError> run_package_hook(const std::filesystem::path& package_folder,
                                               const ::zel::package::PackageManifest& manifest,
                                               std::string_view hook_name) {
  auto output =
      run_hook_script(package_folder, manifest, hook_name, std::nullopt, automatic_hook_bounds());
  if (!output)
    return std::unexpected(std::move(output.error()));
  return output->has_value();
}

std::vector<std::string> list_package_hooks(const ::zel::package::PackageManifest& manifest) {
  std::vector<std::string> hooks;
  for (const auto& [name, entry] : ::zel::package::clone_manifest_scripts(manifest)) {
    if (name.starts_with("bf_"))
      hooks.push_back(name);
  }
  return hooks;
}

} // namespace desktop::packages
