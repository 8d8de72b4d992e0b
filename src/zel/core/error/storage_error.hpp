// Errors of the package store (`StorageError`) with the discovery and resolution forms it
// wraps.
#pragma once

#include "zel/core/error/error_chain.hpp"
#include "zel/package/manifest_error.hpp"

#include <memory>
#include <optional>
#include <string>

namespace zel::core {

// Failure to discover a project's packages: an `IoOp` or a `ManifestError`, both shown as
// they are.
struct DiscoveryError {
  std::optional<base::fs::IoOp> io{};
  std::optional<package::ManifestError> manifest{};

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

struct StorageError;

// Dependency resolution failure: one form, a boxed `StorageError`, shown as that error.
struct ResolutionError {
  std::shared_ptr<const StorageError> storage{};
};

struct StorageError {
  enum class Kind {
    Io,
    Manifest,
    PackageNotFound,
    ProjectDiscovery,
    DependencyResolution,
    PythonCleanup,
    GlobalLedger,
    PackageInUse,
  };
  Kind kind{};
  std::optional<base::fs::IoOp> io{};               // Io
  std::optional<package::ManifestError> manifest{}; // Manifest
  std::string text{};                               // PackageNotFound, PythonCleanup, GlobalLedger
  std::optional<DiscoveryError> discovery{};        // ProjectDiscovery
  std::optional<ResolutionError> resolution{};      // DependencyResolution
  std::string name{}, version{};                    // PackageInUse
  std::optional<base::fs::IoError> io_error{};      // PackageInUse

  static StorageError from_io(base::fs::IoOp io) { return {.kind = Kind::Io, .io = std::move(io)}; }

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

} // namespace zel::core
