#include "desktop/projects/project_folder.hpp"

#include <fmt/format.h>

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/projects/package_run.hpp"
#include "desktop/projects/project_manifest.hpp"

namespace desktop::projects {
namespace {

AppError app_error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt, std::nullopt};
}

} // namespace

bool is_safe_project_folder_name(std::string_view id) {
  return !id.empty() && id != "." && id != ".." &&
         id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

namespace {

std::expected<ProjectFolder, AppError> write_project_folder(const Project& project,
                                                            bool use_dev_overrides,
                                                            UnreachableRegistry unreachable,
                                                            PackageRun* run) {
  // Team projects arrive with the service's id: it names the folder only when it cannot
  // climb out of the projects folder or into another.
  if (!is_safe_project_folder_name(project.id))
    return std::unexpected(app_error(ErrorCode::ValidationError,
                                     fmt::format("Invalid project id for a folder name: {}",
                                                 base::codec::write_compact(project.id))));
  auto projects = environment::projects_dir();
  if (!projects)
    return std::unexpected(std::move(projects.error()));
  const auto dir = *projects / project.id;
  base::log::debug(kSetupTarget, "Setting up project dir: {}", dir.string());
  if (auto created = environment::create_app_dir_all(dir); !created)
    return std::unexpected(
        app_error(ErrorCode::FilesystemError,
                  "Failed to create project directory: " + created.error().message()));
  // Both files are read by the package manager and by people; each is replaced whole.
  if (auto written =
          environment::atomic_write(dir / "project.json", base::codec::write_pretty(project));
      !written)
    return std::unexpected(app_error(ErrorCode::FilesystemError,
                                     "Failed to write project.json: " + written.error().message()));
  const auto manifest_path = dir / "zel.toml";
  InstalledVersionLookup keep_installed;
  if (run != nullptr)
    keep_installed = run->keep_installed;
  else if (unreachable == UnreachableRegistry::KeepInstalled)
    keep_installed = installed_version_lookup(dir, project.houdini_version);
  auto manifest = generate_project_manifest(project, use_dev_overrides, keep_installed,
                                            run != nullptr ? run->registries.get() : nullptr);
  if (!manifest) {
    // A registry that could not be asked is a failure of the package step, like the sync's own;
    // the previous manifest stays, so nothing the project had installed is swept away.
    const ErrorCode code = manifest.error().is<RegistryLookupFailed>() ? ErrorCode::PackageError
                                                                       : ErrorCode::InternalError;
    return std::unexpected(app_error(code, manifest.error().message()));
  }
  if (auto written = environment::atomic_write(manifest_path, manifest->text); !written)
    return std::unexpected(app_error(ErrorCode::FilesystemError,
                                     "Failed to write zel.toml: " + written.error().message()));
  base::log::debug(kSetupTarget, "Wrote zel.toml to {}", manifest_path.string());
  return ProjectFolder{dir, std::move(manifest->left_out), std::move(manifest->kept_installed)};
}

} // namespace

std::expected<ProjectFolder, AppError> set_up_project_folder(const Project& project,
                                                             bool use_dev_overrides,
                                                             UnreachableRegistry unreachable) {
  return write_project_folder(project, use_dev_overrides, unreachable, nullptr);
}

std::expected<ProjectFolder, AppError>
set_up_project_folder(const Project& project, bool use_dev_overrides, PackageRun& run) {
  return write_project_folder(project, use_dev_overrides, UnreachableRegistry::KeepInstalled, &run);
}

std::expected<std::filesystem::path, AppError> setup_project_directory(const Project& project,
                                                                       bool use_dev_overrides) {
  auto folder = set_up_project_folder(project, use_dev_overrides);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  return std::move(folder->dir);
}

} // namespace desktop::projects
