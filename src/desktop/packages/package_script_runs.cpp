#include "desktop/packages/package_script_runs.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/api/shared_rules.hpp"
#include "desktop/packages/hook_runner.hpp"
#include "desktop/packages/package_resolver.hpp"
#include "desktop/packages/script_start.hpp"
#include "webview/app/app.hpp"

namespace desktop::packages {
namespace {

std::string cancel_prefix(const PackageScriptsSource& source, std::string_view script_name) {
  return fmt::format("pkg:{}:{}:", script_source_key(source), script_name);
}

void package_script_waiter(webview::AppHandle app, RunningScripts* scripts, std::string run_id,
                           std::string source_key, std::string script_name) {
  const std::optional<std::int32_t> exit_code = wait_for_run(*scripts, run_id);
  emit_package_script_finished(app, PackageScriptFinishedEvent{std::move(source_key),
                                                               std::move(script_name), exit_code,
                                                               exit_code == 0});
}

} // namespace

std::string script_source_key(const PackageScriptsSource& source) {
  if (const auto* path = std::get_if<PackageScriptsPath>(&source))
    return "path:" + path->path;
  const auto& installed = std::get<PackageScriptsInstalled>(source);
  return fmt::format("inst:{}@{}", installed.name, installed.version);
}

std::expected<ScriptRunResult, AppError> run_package_script(const webview::AppHandle& app,
                                                            RunningScripts& scripts,
                                                            const PackageScriptsSource& source,
                                                            const std::string& script_name) {
  if (api::is_hook_script_name(script_name))
    return std::unexpected(AppError{
        ErrorCode::PackageError,
        fmt::format("'{}' is a reserved bf_* hook and cannot be run as a user script", script_name),
        std::nullopt});
  auto resolved = packages::resolve_source(source);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  const auto& [root, manifest] = *resolved;
  const std::string label = fmt::format("pkg-script:{}:{}", manifest.package.name, script_name);
  auto child = packages::start_package_script(root, manifest, script_name, label);
  if (!child)
    return std::unexpected(std::move(child.error()));

  const std::string source_key = script_source_key(source);
  const std::string run_id = scripts.next_run_id(cancel_prefix(source, script_name));
  scripts.insert(run_id, std::make_shared<platform::Child>(std::move(*child)));
  base::runtime::Runtime::current()->post_blocking(
      [app, scripts = &scripts, run_id, source_key, script_name]() mutable {
        package_script_waiter(app, scripts, std::move(run_id), std::move(source_key),
                              std::move(script_name));
      });
  return ScriptRunResult{true};
}

void cancel_package_script(const webview::AppHandle& app, RunningScripts& scripts,
                           const PackageScriptsSource& source, const std::string& script_name) {
  const std::size_t cancelled =
      scripts.cancel(cancel_prefix(source, script_name), [](const auto& run_id, const auto& why) {
        base::log::warn(packages::kPackageScriptsTarget,
                        "Failed to kill package script process {}: {}", run_id, why);
      });
  if (cancelled > 0)
    emit_package_script_finished(app, PackageScriptFinishedEvent{script_source_key(source),
                                                                 script_name, std::nullopt, false});
}

std::expected<BfSetupResult, AppError> run_bf_setup(const PackageScriptsSource& source) {
  auto resolved = packages::resolve_source(source);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  // The user started this hook and watches it: it runs without a time limit.
  auto vars =
      packages::run_env_hook(resolved->first, resolved->second, "bf_setup", std::nullopt,
                             packages::HookBounds{std::nullopt, packages::kMaxHookStdoutBytes});
  if (!vars)
    return std::unexpected(std::move(vars.error()));
  if (!*vars)
    return std::unexpected(AppError{ErrorCode::PackageError,
                                    "Package does not declare a bf_setup hook", std::nullopt});
  return BfSetupResult{std::move(**vars)};
}

} // namespace desktop::packages
