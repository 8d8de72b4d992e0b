// The project dependency sync: every dependency of `zel.toml` installed into the store at once
// (one install task each), one shared Python environment when installed packages declare
// Python dependencies, then the project's Houdini package files written and stale ones
// removed. The lock file is neither read nor written. Progress is reported per package.
#pragma once

#include "zel/core/project/install_task.hpp"
#include "zel/core/project/project.hpp"
#include "zel/core/python/resolved_set.hpp"
#include "zel/core/sync/sync_error.hpp"

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zel::core {

struct DependencyProgress {
  enum class Stage {
    Started,     // its install task began
    Downloading, // archive bytes arrived (`received` of `total`, when known)
    Installed,   // present in the store
    Failed,
  };
  std::string name; // the dependency's key in [dependencies]
  Stage stage = Stage::Started;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total = std::nullopt;
};

// Called from the install tasks' threads, possibly at once; it must not block for long.
using SyncProgress = std::function<void(const DependencyProgress&)>;

struct SyncOptions {
  SyncProgress progress;
  // Set by the caller to abandon the run: unfinished install tasks are cancelled.
  const std::atomic<bool>* cancel = nullptr;
  // When set, registry dependencies resolve through this set in place of the project's.
  std::shared_ptr<const RegistrySet> registries = nullptr;
  // When set, the Python environment of installed packages that declare Python dependencies
  // is made of the pinned set this gives for them (none: no environment), in place of one
  // resolved here: what an install that writes or follows a lock pins.
  std::function<std::expected<std::optional<ResolvedDependencySet>, ProjectError>(
      std::span<const InstalledPackage>)>
      python_pins = nullptr;
};

// (dependency name, outcome) in the order the install tasks finished.
using SyncOutcomes = std::vector<std::pair<std::string, InstallOutcome>>;

// Blocks until every install task has ended. Install tasks run on the blocking pool of the
// calling runtime, or on threads of their own outside one. The first failing task ends the
// run with its error once the others have stopped; what finished tasks installed stays.
std::expected<SyncOutcomes, SyncError> sync_project_dependencies(const PackageProject& project,
                                                                 const SyncOptions& options = {});

// The same over a manifest the caller read (or pinned), in place of the project's `zel.toml`.
std::expected<SyncOutcomes, SyncError>
sync_manifest_dependencies(const PackageProject& project, const package::PackageManifest& manifest,
                           const SyncOptions& options = {});

// The set the registry dependencies resolve through: the project's own `[[registries]]` in
// place of the configured list when it names any; none when no dependency is a registry one.
std::expected<std::shared_ptr<const RegistrySet>, ProjectError>
project_registry_set(const PackageProject& project, const package::PackageManifest& manifest);

} // namespace zel::core
