// The package store: the package manager's home folder, the four store folders, where one
// package version is installed, how installed packages are found (`InstalledPackage`), the
// `.exec-modes` sidecar of an install entry, and removing one installed version.
#pragma once

#include "zel/config/config.hpp"
#include "zel/core/error/python_error.hpp"
#include "zel/core/error/storage_error.hpp"
#include "zel/package/manifest.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel::core {

// The opened store: its home, archive cache, packages and registry cache folders.
struct StorageManager {
  config::StorageConfig folders;

  const std::filesystem::path& packages_dir() const { return folders.packages_dir; }
};

// One installed package version.
struct InstalledPackage {
  std::string version; // the manifest's version text
  package::PackageManifest manifest;
  // The install folder; for developer installs the link or the content-addressed copy.
  std::filesystem::path path;
  bool is_dev = false; // a developer install (link or copy)
};

// The container of developer installs, at any depth of the packages folder.
inline constexpr std::string_view kDevFolder = "_dev";
inline constexpr std::string_view kExecModesSuffix = ".exec-modes";

// `<profile>/.zel`: the profile folder is `USERPROFILE`, on hosts without it `HOME`.
std::expected<std::filesystem::path, PythonError> zel_home_dir();

// Creates the four folders in order; any failure is `Io` "create storage directories under"
// naming the home folder.
std::expected<StorageManager, StorageError> init_package_storage(config::StorageConfig folders);

// `<packages>/<name>@<version>`. A name or version that is not one safe folder-name segment
// is refused (`UnsafeName`), so that no caller can reach outside the packages folder.
std::expected<std::filesystem::path, StorageError>
storage_package_dir(const StorageManager& store, std::string_view name, std::string_view version);

// The install folder exists and holds a `zel.toml`; any failure, or a name or version that
// cannot be a folder name, reads as false.
bool is_package_installed(const StorageManager& store, std::string_view name,
                          std::string_view version);

// Every installed package below the packages folder, in listing order; a missing folder is
// an empty store. A package whose manifest cannot be read is left out with a warning.
std::expected<std::vector<InstalledPackage>, StorageError>
list_installed_packages(const StorageManager& store);

// "{name}@{version}" with the package path as name.
std::string installed_package_label(const InstalledPackage& package);

// The name is the package path or its slug alone, byte for byte.
bool package_name_matches(const InstalledPackage& package, std::string_view name);

// Run once at start-up: (packages examined, files repaired). Changes no file here.
std::pair<std::size_t, std::size_t> sweep_executable_modes(const StorageManager& store);

// Deletes `<entry>.exec-modes` beside the entry; every failure is ignored.
void remove_exec_modes_sidecar(const std::filesystem::path& entry);

// Removes the installed version `<packages>/<name>@<version>`: a developer link as a link
// (its target untouched), a folder with all its content. Not installed, or a name that
// cannot be one folder name: `PackageNotFound` "{name}@{version}".
std::expected<void, StorageError> remove_installed_package(const StorageManager& store,
                                                           std::string_view name,
                                                           std::string_view version);

} // namespace zel::core
