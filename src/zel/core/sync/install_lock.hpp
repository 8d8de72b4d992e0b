// A package folder's install for the package manager's command line: every dependency of its
// `zel.toml` resolved and installed into the store as a project sync does, the Python
// dependencies pinned as its package environment pins them, and `zel.lock` written (whole,
// and only once everything resolved). Or, locked: the versions an existing `zel.lock` names
// installed (asking no registry for a package the store holds at its locked version), its
// Python pins installed as they stand, and nothing written.
#pragma once

#include "zel/core/project/project.hpp"
#include "zel/core/store/lock_file.hpp"
#include "zel/core/sync/project_sync.hpp"

#include "base/error/error_family.hpp"
#include "base/fs/io_op.hpp"

#include <expected>
#include <string>

namespace zel::core {

struct InstallRequest {
  SyncOptions sync;
  bool locked = false;          // install what `zel.lock` names; write nothing
  std::string zel_version = {}; // for the lock's metadata
};

struct InstallReport {
  SyncOutcomes outcomes;
  ProjectLock lock;          // the lock written, or the one followed when locked
  bool lock_written = false; // false when locked
};

struct InstallError {
  struct NoManifest {
    std::filesystem::path path;
    std::string message() const;
  };
  // Resolving or installing a dependency, or the project's own files.
  struct Project {
    ProjectError error;
    std::string message() const { return error.message(); }
    CauseChain causes() const { return error.causes(); }
  };
  struct Sync {
    SyncError error;
    std::string message() const { return error.message(); }
    CauseChain causes() const { return error.causes(); }
  };
  struct LockRead {
    LockError error;
    std::string message() const { return error.message(); }
    CauseChain causes() const { return error.causes(); }
  };
  // The lock does not answer the manifest: a dependency unlocked, or locked and gone.
  struct LockStale {
    std::string name;
    bool in_manifest = true;
    std::string message() const;
  };
  // The lock names the dependency from another version, address or folder than the manifest.
  struct LockMismatch {
    std::string name;
    std::string locked;
    std::string wanted;
    std::string message() const;
  };
  // A Python distribution a package declares that the lock pins no version of.
  struct LockPythonStale {
    std::string name;
    std::string message() const;
  };
  // A locked package whose files are not the ones locked.
  struct LockedChecksum {
    std::string name;
    std::string expected;
    std::string actual;
    std::string message() const;
  };
  struct LockWrite {
    base::fs::IoOp io;
    std::string message() const { return io.message(); }
    CauseChain causes() const { return chain_of(io.source); }
  };

  base::ErrorFamily<NoManifest, Project, Sync, LockRead, LockStale, LockMismatch, LockPythonStale,
                    LockedChecksum, LockWrite>
      kind;

  std::string message() const { return kind.message(); }
  CauseChain causes() const;
};

// Blocks until done. On failure no lock file was written; when a registry dependency cannot
// be resolved, nothing was installed either (every registry dependency is resolved first).
std::expected<InstallReport, InstallError> install_project(const PackageProject& project,
                                                           const InstallRequest& request);

} // namespace zel::core
