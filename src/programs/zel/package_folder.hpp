// The package folder a command works on, and the package manager opened over it: the user's
// configuration with the folder's own `.zel/config.toml` laid over it, the store, and the
// folder as a project.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "programs/zel/output.hpp"
#include "zel/core/project/project.hpp"
#include "zel/package/manifest.hpp"

namespace zel_cli {

// The folder as an absolute path ("." when none is given), which must exist as a folder.
std::expected<std::filesystem::path, Failure> package_folder(const std::string& given);

// The folder's `zel.toml` read with the program's reader, failing with the program's words.
std::expected<zel::package::PackageManifest, Failure>
read_folder_manifest(const std::filesystem::path& folder);

struct PackageFolder {
  std::filesystem::path folder;
  zel::package::PackageManifest manifest;
};

// The folder (`package_folder`) with its manifest (`read_folder_manifest`).
std::expected<PackageFolder, Failure> open_package_folder(const std::string& given);

// The package manager over the folder, for installs and package environments.
std::expected<zel::core::PackageProject, Failure>
open_folder_project(const std::filesystem::path& folder);

} // namespace zel_cli
