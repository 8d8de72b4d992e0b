// Running a package's reserved `bf_` hooks: the hook's command for this system started in the
// package folder with ZEL_PACKAGE_ROOT and its Python environment, its standard output kept
// and its errors logged, its exit judged. Automatic hooks run within a time limit; every hook's
// standard output is bounded.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/environment/env.hpp"
#include "desktop/packages/hook_output.hpp"
#include "desktop/records/app_error.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {

// The setting (seconds, in the `meta` table) that bounds the automatic hooks, and its default.
inline constexpr std::string_view kHookTimeLimitKey = "hook_time_limit_secs";
inline constexpr std::chrono::seconds kDefaultHookTimeLimit{300};
// What a hook may print on its standard output; more fails the hook.
inline constexpr std::size_t kMaxHookStdoutBytes = 16 * 1024 * 1024;

struct HookBounds {
  // None: the hook may run as long as it likes (a hook the user started and watches).
  std::optional<std::chrono::seconds> time_limit;
  std::size_t max_stdout_bytes = kMaxHookStdoutBytes;
};

// The stored limit of the automatic hooks: a positive whole number of seconds, else the
// default (a stored value that is not one is logged).
std::chrono::seconds hook_time_limit();
// The bounds of the automatic hooks (bf_prepare, bf_install, bf_enable, bf_disable,
// bf_uninstall): the stored limit and the output bound.
HookBounds automatic_hook_bounds();

// None when the manifest declares no such script or no command for this system; otherwise
// the whole standard output of a run that exited with 0, or the run's failure: the Python
// environment, the start, the output (not UTF-8, over the bound), the time limit (the hook and
// what it started are killed), or a non-zero exit.
std::expected<std::optional<std::string>, AppError>
run_hook_script(const std::filesystem::path& package_folder,
                const ::zel::package::PackageManifest& manifest, std::string_view hook_name,
                const std::optional<environment::EnvMap>& extra_vars, const HookBounds& bounds);

// run_hook_script, then the variables its trimmed output reports (none when not declared).
std::expected<std::optional<HookEnvVars>, AppError>
run_env_hook(const std::filesystem::path& package_folder,
             const ::zel::package::PackageManifest& manifest, std::string_view hook_name,
             const std::optional<environment::EnvMap>& extra_vars, const HookBounds& bounds);

// A lifecycle hook whose output is not used, within the automatic bounds: true when it ran
// and exited with 0, false when the package does not declare it.
std::expected<bool, AppError> run_package_hook(const std::filesystem::path& package_folder,
                                               const ::zel::package::PackageManifest& manifest,
                                               std::string_view hook_name);

// Every `[scripts]` name beginning with "bf_", in the table's order, whatever systems its
// commands name.
std::vector<std::string> list_package_hooks(const ::zel::package::PackageManifest& manifest);

} // namespace desktop::packages
