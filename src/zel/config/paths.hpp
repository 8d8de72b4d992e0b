// The folders the package manager derives from its configuration: a project's layout, the
// store folder of one package version, a package's Houdini package file, and the creation
// of the store's folders.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "zel/config/config.hpp"
#include "zel/package/package_path.hpp"

namespace zel::config {

struct ProjectPaths {
  std::filesystem::path packages_dir;  // <root>/.zel/packages
  std::filesystem::path lock_file;     // <root>/zel.lock
  std::filesystem::path manifest_file; // <root>/zel.toml

  friend bool operator==(const ProjectPaths&, const ProjectPaths&) = default;
};

// Only builds paths.
ProjectPaths project_paths(const std::filesystem::path& root);
// `<folder>/<creator>.<slug>.json`.
std::filesystem::path houdini_manifest_path(const std::filesystem::path& folder,
                                            const package::PackagePath& package);
// `<packages_dir>/<name>@<version>`.
std::filesystem::path package_install_dir(const StorageConfig& storage, std::string_view name,
                                          std::string_view version);

// The folder with all missing parents; an existing folder is success.
std::expected<void, std::error_code> create_dir_all_path(const std::filesystem::path& path);
// The home, cache, store and registry cache folders, in that order, up to the first failure.
std::expected<void, std::error_code> create_storage_dirs(const StorageConfig& storage);

} // namespace zel::config
