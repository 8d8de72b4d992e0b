// The Houdini package files of a project: one `<creator>.<slug>.json` per installed package
// (its folder, the environment it adds, and when Houdini enables it), the project's own
// `[runtime]` variables in `~zel-project-overrides.json`, and the removal of files that no
// longer belong to an installed package. The project's `[runtime]` table overrides a
// package's variables by the rules of `emit_houdini_package`.
#pragma once

#include "zel/core/error/project_error.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/houdini_package.hpp"
#include "zel/package/runtime.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zel::core {

inline constexpr std::string_view kProjectOverridesFile = "~zel-project-overrides.json";

// The package's file: `hpath` its install folder; `env` the project's site-packages (only for
// a package with Python dependencies), its `python` and `scripts` folders, then its own
// `[runtime]` variables that the project does not take over; `enable` from its Houdini
// requirement.
std::expected<package::HoudiniPackage, ProjectError>
emit_houdini_package(const InstalledPackage& package,
                     const std::optional<std::filesystem::path>& site_packages,
                     const package::RuntimeEnv& project_runtime);

// Appends {name: value} for one package variable, `$ZEL_PACKAGE_ROOT` replaced by the root
// text; nothing when the value comes to nothing. `label` names the package in the error.
std::expected<void, ProjectError>
runtime_env_to_houdini(std::string_view name, const package::ManifestEnvEntry& entry,
                       std::string_view root_text, bool dev_install, std::string_view label,
                       std::vector<package::HoudiniEnvSetting>& env);

// Written atomically to `<packages_dir>/<creator>.<slug>.json`.
std::expected<void, ProjectError>
write_houdini_manifest(const std::filesystem::path& packages_dir, const InstalledPackage& package,
                       const std::optional<std::filesystem::path>& site_packages,
                       const package::RuntimeEnv& project_runtime);

// Written atomically, or removed when no variable comes to a value.
std::expected<void, ProjectError>
write_project_overrides(const std::filesystem::path& packages_dir,
                        const package::RuntimeEnv& project_runtime);

// Deletes every `.json` file of the folder that is neither the overrides manifest nor the
// file of one of `packages`. A file that cannot be deleted is only a warning.
std::expected<void, ProjectError>
remove_stale_houdini_manifests(const std::filesystem::path& packages_dir,
                               std::span<const InstalledPackage> packages);

} // namespace zel::core
