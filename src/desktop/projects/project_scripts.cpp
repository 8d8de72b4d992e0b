#include "desktop/projects/project_scripts.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/packages/get_package_scripts.hpp"
#include "desktop/packages/package_store.hpp"
#include "desktop/packages/script_start.hpp"
#include "webview/app/app.hpp"
#include "zel/core/store/path_segment.hpp"

namespace desktop::projects {
namespace {

namespace fs = std::filesystem;

// The project's folder under the app's projects folder; none while it does not exist.
std::expected<std::optional<fs::path>, AppError> project_folder(const std::string& project_id) {
  if (!::zel::core::is_safe_path_segment(project_id))
    return std::unexpected(
        AppError{ErrorCode::ValidationError,
                 fmt::format("Invalid project id '{}'", base::text::to_utf8_lossy(project_id)),
                 std::nullopt});
  auto projects = environment::projects_dir();
  if (!projects)
    return std::unexpected(std::move(projects.error()));
  fs::path folder = *projects / project_id;
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    return std::nullopt;
  return std::optional(std::move(folder));
}

// The installed packages of the project's folder, in its package order.
std::expected<std::vector<::zel::core::InstalledPackage>, AppError>
project_packages(const std::string& project_id) {
  auto folder = project_folder(project_id);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  std::vector<::zel::core::InstalledPackage> packages;
  if (!*folder)
    return packages;
  auto project = packages::create_package_manager(**folder);
  if (!project)
    return std::unexpected(std::move(project.error()));
  auto listed = ::zel::core::list_project_packages(*project);
  if (!listed)
    return std::unexpected(AppError{ErrorCode::PackageError,
                                    "Failed to list project packages: " + listed.error().message(),
                                    std::nullopt});
  for (auto& [path, installed] : *listed) {
    if (installed)
      packages.push_back(std::move(*installed));
  }
  return packages;
}

std::string cancel_prefix(std::string_view project_id, std::string_view package_name,
                          std::string_view script_name) {
  return fmt::format("proj:{}:{}:{}:", project_id, package_name, script_name);
}

} // namespace

std::expected<std::vector<packages::PackageScripts>, AppError>
get_project_scripts(const std::string& project_id) {
  auto packages = project_packages(project_id);
  if (!packages)
    return std::unexpected(std::move(packages.error()));
  std::vector<packages::PackageScripts> lists;
  for (const auto& package : *packages) {
    packages::PackageScripts scripts = packages::package_scripts_of(package.manifest);
    if (!scripts.scripts.empty())
      lists.push_back(std::move(scripts));
  }
  return lists;
}

std::expected<packages::ScriptRunResult, AppError>
run_project_script(const webview::AppHandle& app, packages::RunningScripts& scripts,
                   const std::string& project_id, const std::string& package_name,
                   const std::string& script_name) {
  auto packages = project_packages(project_id);
  if (!packages)
    return std::unexpected(std::move(packages.error()));
  const ::zel::core::InstalledPackage* package = nullptr;
  for (const auto& candidate : *packages) {
    if (candidate.manifest.package.name == package_name ||
        ::zel::core::package_name_matches(candidate, package_name)) {
      package = &candidate;
      break;
    }
  }
  if (package == nullptr)
    return std::unexpected(AppError{
        ErrorCode::PackageError,
        fmt::format("Package '{}' is not installed in this project", package_name), std::nullopt});
  const std::string label = fmt::format("project-script:{}:{}", package_name, script_name);
  auto child = packages::start_package_script(package->path, package->manifest, script_name, label);
  if (!child)
    return std::unexpected(std::move(child.error()));

  const std::string run_id =
      scripts.next_run_id(cancel_prefix(project_id, package_name, script_name));
  scripts.insert(run_id, std::make_shared<platform::Child>(std::move(*child)));
  base::runtime::Runtime::current()->post_blocking(
      [app, scripts = &scripts, run_id, project_id, package_name, script_name] {
        const std::optional<std::int32_t> exit_code = packages::wait_for_run(*scripts, run_id);
        packages::emit_script_finished(app, packages::ScriptFinishedEvent{project_id, package_name,
                                                                          script_name, exit_code,
                                                                          exit_code == 0});
      });
  return packages::ScriptRunResult{true};
}

void cancel_project_script(const webview::AppHandle& app, packages::RunningScripts& scripts,
                           const std::string& project_id, const std::string& package_name,
                           const std::string& script_name) {
  const std::size_t cancelled =
      scripts.cancel(cancel_prefix(project_id, package_name, script_name),
                     [](const auto& run_id, const auto& why) {
                       base::log::warn(packages::kPackageScriptsTarget,
                                       "Failed to kill project script process {}: {}", run_id, why);
                     });
  if (cancelled > 0)
    packages::emit_script_finished(
        app,
        packages::ScriptFinishedEvent{project_id, package_name, script_name, std::nullopt, false});
}

} // namespace desktop::projects
