// One dependency of a project made present in the package store: a local folder installed as
// a developer copy or link, or a URL or registry version reused from the store when that
// version is there, otherwise fetched and installed. Reports where the package came from.
#pragma once

#include "zel/core/error/project_error.hpp"
#include "zel/core/fetch/archive_fetcher.hpp"
#include "zel/core/fetch/package_source.hpp"
#include "zel/core/registry/registry_set.hpp"
#include "zel/core/store/lock_file.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/dependencies.hpp"

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zel::core {

struct InstallOutcome {
  InstalledPackage installed;
  // The tree hash of a freshly fetched package; none when reused or for a local folder.
  std::optional<std::string> checksum;
  // Url {url, version} for a URL dependency and a fetched registry one, Path for a local
  // folder; none for a registry dependency found in the store.
  std::optional<LockedSource> source;
};

// What one install task works with. The shared parts are read only, by every task of a sync.
struct InstallTaskInput {
  std::string name; // the dependency's key in [dependencies]
  package::DependencySpec spec;
  ArchiveFetcher fetcher;
  std::shared_ptr<const StorageManager> store;
  // The installed packages, listed once before any task started.
  std::shared_ptr<const std::vector<InstalledPackage>> installed;
  // Present when the project has a registry dependency.
  std::shared_ptr<const RegistrySet> registries;
  // A relative local folder is found below this folder, not the process's current one.
  std::filesystem::path project_root;
  const std::atomic<bool>* cancel = nullptr;
  // Sees the bytes of a download, when there is one.
  base::http::Progress progress = {};
};

// Blocks; run it on the blocking pool.
std::expected<InstallOutcome, ProjectError> install_dependency_task(const InstallTaskInput& input);

// The task's outcome when the store snapshot already holds the registry or URL dependency at
// its version (logged as already installed), found without any I/O; none when the task has
// work to do. A sync answers these without starting a task.
std::optional<InstallOutcome> already_installed_outcome(const InstallTaskInput& input);

// Fetches the archive (checked against its checksum when it has one) and installs the
// extracted folder as a registry copy: the installed package and the folder's tree hash.
std::expected<std::pair<InstalledPackage, std::string>, ProjectError>
fetch_and_install_package(const PackageSource& source, const StorageManager& store,
                          const ArchiveFetcher& fetcher, std::string_view name,
                          std::string_view version, const std::atomic<bool>* cancel = nullptr,
                          const base::http::Progress& progress = {});

} // namespace zel::core
