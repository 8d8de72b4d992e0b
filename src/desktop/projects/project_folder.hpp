// The project's folder before a run: `~/.brackenfold/projects/<id>` with a fresh
// `project.json` (the record) and `zel.toml` (see project_manifest).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

// True for an id that stands as one folder name: not empty, not "." or "..", and free of "/",
// "\" and NUL.
bool is_safe_project_folder_name(std::string_view id);

struct ProjectFolder {
  std::filesystem::path dir;
  // The project's packages its manifest leaves out, and those it keeps at their installed
  // version because the registries could not be asked (see GeneratedManifest).
  std::vector<std::string> left_out;
  std::vector<std::string> kept_installed;
};

// What a package given without a version gets when the registries cannot be asked about it.
enum class UnreachableRegistry {
  // The folder is not written: a preparation must not sync against a manifest that lacks it.
  Fail,
  // A run takes an installed version that suits the project, the one the folder's previous
  // manifest named first, and fails only for a package that has none.
  KeepInstalled,
};

// Writes both files (each replacing the one before) and returns the folder. An id that is not
// one safe folder name is refused with validation_error "Invalid project id for a folder name:
// {}" before anything touches the disk.
std::expected<ProjectFolder, AppError>
set_up_project_folder(const Project& project, bool use_dev_overrides,
                      UnreachableRegistry unreachable = UnreachableRegistry::Fail);

struct PackageRun;

// The same for a run that keeps installed versions: with the run's registries and installed
// versions, the ones its other steps use.
std::expected<ProjectFolder, AppError>
set_up_project_folder(const Project& project, bool use_dev_overrides, PackageRun& run);

// The folder of `set_up_project_folder`, for callers that do not report left-out packages.
std::expected<std::filesystem::path, AppError> setup_project_directory(const Project& project,
                                                                       bool use_dev_overrides);

} // namespace desktop::projects
