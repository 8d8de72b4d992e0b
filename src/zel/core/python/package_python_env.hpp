// The Python environment a package script with `package-env = true` runs in: the `python`
// folders of the package and of every dependency its lock file pins, and one virtual
// environment resolved from all their Python dependencies plus the script's own requirements.
#pragma once

#include "platform/host.hpp"
#include "zel/core/error/project_error.hpp"
#include "zel/core/project/project.hpp"
#include "zel/core/python/resolved_set.hpp"

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zel::core {

struct PackagePythonEnv {
  std::vector<std::filesystem::path> python_paths;  // in front of PYTHONPATH, in order
  std::optional<std::filesystem::path> scripts_dir; // in front of PATH
  std::optional<std::filesystem::path> venv;        // VIRTUAL_ENV; present with scripts_dir
};

// Reads the lock file and the store and installs no package; may install uv, a managed Python
// and the virtual environment. Python failures are `PythonResolution` with the cause.
std::expected<PackagePythonEnv, ProjectError>
resolve_package_env(const PackageProject& project, std::span<const std::string> extra_requirements);

// The Python distributions the package of `manifest` and the installed packages it depends on
// declare, with the extra requirements, pinned through uv (installed when missing); none when
// nothing but optional ones is declared. The lock file's pins and the package environment
// come from here.
std::expected<std::optional<ResolvedDependencySet>, ProjectError>
pin_package_python_dependencies(const package::PackageManifest& manifest,
                                std::span<const InstalledPackage> installed,
                                std::span<const std::string> extra_requirements);

// VIRTUAL_ENV, then the executables folder before PATH and the python paths before
// PYTHONPATH.
void apply_script_python_env(const PackagePythonEnv& env, std::map<std::string, std::string>& vars,
                             const platform::HostFacts& host = platform::host());

// Sets `name` to the folders joined with the host's separator, then the old value when it is
// not empty: the map's own, else this process's when valid UTF-8. No folders: nothing changes.
void prepend_env_paths(std::map<std::string, std::string>& vars, const std::string& name,
                       std::span<const std::filesystem::path> folders,
                       const platform::HostFacts& host = platform::host());

} // namespace zel::core
