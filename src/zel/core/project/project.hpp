// One opened project folder (`PackageProject`): its packages folder, lock file and manifest,
// its archive fetcher, and the store packages it uses: those its Houdini package files name,
// and those its lock file pins.
#pragma once

#include "zel/config/config.hpp"
#include "zel/config/paths.hpp"
#include "zel/core/error/project_error.hpp"
#include "zel/core/fetch/archive_fetcher.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/manifest.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zel::core {

struct PackageProject {
  std::filesystem::path root;
  config::ProjectPaths paths;
  ArchiveFetcher fetcher; // <home>/cache and <home>/fetch
  std::shared_ptr<const config::Config> config;
  std::shared_ptr<const StorageManager> store;
  // The bearer token the project's registry clients send, when signed in.
  std::optional<std::string> access_token;
};

// Builds the fetcher (at most the configuration's `parallel_downloads` at once), then creates
// the packages folder. Reads neither the manifest nor the lock file.
std::expected<PackageProject, ProjectError> open_project_with_options(
    const std::filesystem::path& root, std::shared_ptr<const StorageManager> store,
    std::shared_ptr<const config::Config> config, std::optional<std::string> access_token);
std::expected<PackageProject, ProjectError>
open_project(const std::filesystem::path& root, std::shared_ptr<const StorageManager> store,
             std::shared_ptr<const config::Config> config);

// None when the project has no `zel.toml`.
std::expected<std::optional<package::PackageManifest>, ProjectError>
load_project_manifest(const PackageProject& project);

// One entry per `<creator>.<slug>.json` of the packages folder, in listing order, with the
// first installed package of that path (any version), if any.
std::expected<std::vector<std::pair<package::PackagePath, std::optional<InstalledPackage>>>,
              ProjectError>
list_project_packages(const PackageProject& project);

// The installed packages the lock file pins, in ascending order of the locked names; empty
// without reading the lock file when the manifest declares no dependencies.
std::expected<std::vector<InstalledPackage>, ProjectError>
locked_installed_packages(const PackageProject& project, const package::PackageManifest& manifest);

} // namespace zel::core
