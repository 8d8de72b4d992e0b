#include "zel/core/python/package_python_env.hpp"

#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "zel/core/python/dependency_collection.hpp"
#include "zel/core/python/resolve.hpp"
#include "zel/core/python/uv_install.hpp"
#include "zel/core/python/uv_run.hpp"
#include "zel/core/python/venv_dirs.hpp"
#include "zel/core/python/venv_manager.hpp"
#include "zel/package/package_info.hpp"

#include <cstdlib>
#include <fmt/format.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "zel_core::python::resolver";

ProjectError resolution_error(const PythonError& error) {
  return ProjectError::PythonResolution{BoxedError::from(error)};
}

bool is_dir(const fs::path& path) {
  auto dir = platform::fs::is_dir(path);
  return dir && *dir;
}

} // namespace

std::expected<std::optional<ResolvedDependencySet>, ProjectError>
pin_package_python_dependencies(const package::PackageManifest& manifest,
                                std::span<const InstalledPackage> installed,
                                std::span<const std::string> extra_requirements) {
  std::vector<const package::PackageManifest*> manifests = {&manifest};
  for (const InstalledPackage& package : installed)
    manifests.push_back(&package.manifest);
  const auto houdini = package::manifest_houdini_lower_bound(manifest.compat);

  if (auto uv = ensure_uv_available(); !uv)
    return std::unexpected(resolution_error(uv.error()));
  auto collection = collect_python_dependencies(manifests, houdini);
  if (!collection)
    return std::unexpected(resolution_error(collection.error()));
  const PythonVersion version = collection->python_version.value_or(PythonVersion{3, 11, {}});

  bool declared = false;
  for (const auto& [name, dependency] : collection->dependencies)
    declared = declared || !dependency.optional;
  std::size_t extras = 0;
  for (const std::string& requirement : extra_requirements)
    extras += base::text::trim_whitespace(requirement).empty() ? 0 : 1;
  if (!declared && extras == 0) {
    base::log::debug(kTarget, "Package environment has no Python deps to resolve");
    return std::nullopt;
  }
  base::log::info(kTarget,
                  "Resolving package environment ({} manifest dep(s) + {} extra "
                  "requirement(s))",
                  collection->dependencies.size(), extras);

  std::vector<std::string> lines = python_requirement_lines(*collection);
  lines.insert(lines.end(), extra_requirements.begin(), extra_requirements.end());
  auto resolved = python_error_context(resolve_python_dependencies(lines, version),
                                       "Failed to resolve package environment dependencies");
  if (!resolved)
    return std::unexpected(resolution_error(resolved.error()));
  base::log::info(kTarget, "Resolved {} packages for package environment",
                  resolved->packages.size());
  return std::move(*resolved);
}

std::expected<PackagePythonEnv, ProjectError>
resolve_package_env(const PackageProject& project,
                    std::span<const std::string> extra_requirements) {
  auto loaded = load_project_manifest(project);
  if (!loaded)
    return std::unexpected(std::move(loaded.error()));
  const fs::path& manifest_path = project.paths.manifest_file;
  if (!*loaded)
    return std::unexpected(ProjectError::PackageEnvNotReady{
        fmt::format("No zel.toml found at {} — a package environment needs a project manifest.",
                    manifest_path.string())});
  const package::PackageManifest& manifest = **loaded;
  if (!manifest_path.has_parent_path())
    return std::unexpected(ProjectError::PackageEnvNotReady{
        fmt::format("Manifest path {} has no parent directory", manifest_path.string())});
  const fs::path root = manifest_path.parent_path();
  auto installed = locked_installed_packages(project, manifest);
  if (!installed)
    return std::unexpected(std::move(installed.error()));

  PackagePythonEnv env;
  if (is_dir(root / "python"))
    env.python_paths.push_back(root / "python");
  for (const InstalledPackage& package : *installed)
    if (is_dir(package.path / "python"))
      env.python_paths.push_back(package.path / "python");
  auto resolved = pin_package_python_dependencies(manifest, *installed, extra_requirements);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  if (!*resolved || (*resolved)->packages.empty())
    return env;

  auto venvs = venvs_root_dir();
  if (!venvs)
    return std::unexpected(resolution_error(venvs.error()));
  std::vector<std::string> used_by;
  for (const InstalledPackage& package : *installed)
    if (!package.manifest.python_dependencies.empty())
      used_by.push_back(
          fmt::format("{}@{}", package.manifest.package.path.text(), package.version));
  auto venv = VenvManager(*venvs).ensure_venv(**resolved, used_by);
  if (!venv)
    return std::unexpected(resolution_error(venv.error()));
  env.python_paths.push_back(venv_site_packages_dir(*venv));
  env.scripts_dir = venv_scripts_dir(*venv);
  env.venv = *venv;
  return env;
}

void apply_script_python_env(const PackagePythonEnv& env, std::map<std::string, std::string>& vars,
                             const platform::HostFacts& host) {
  if (env.venv)
    vars["VIRTUAL_ENV"] = base::text::path_to_utf8_lossy(*env.venv);
  if (env.scripts_dir)
    prepend_env_paths(vars, "PATH", std::span(&*env.scripts_dir, 1), host);
  prepend_env_paths(vars, "PYTHONPATH", env.python_paths, host);
}

void prepend_env_paths(std::map<std::string, std::string>& vars, const std::string& name,
                       std::span<const fs::path> folders, const platform::HostFacts& host) {
  if (folders.empty())
    return;
  std::string value;
  for (const fs::path& folder : folders) {
    if (!value.empty() || &folder != &folders.front())
      value += host.path_list_separator;
    value += base::text::path_to_utf8_lossy(folder);
  }
  std::string old;
  if (auto it = vars.find(name); it != vars.end()) {
    old = it->second;
  } else if (const char* process = std::getenv(name.c_str());
             process != nullptr && base::text::is_valid_utf8(process)) {
    old = process;
  }
  if (!old.empty()) {
    value += host.path_list_separator;
    value += old;
  }
  vars[name] = std::move(value);
}

} // namespace zel::core
