// Errors of project install, sync and package environments (`ProjectError`).
#pragma once

#include "zel/core/error/archive_error.hpp"
#include "zel/core/error/error_chain.hpp"
#include "zel/core/error/registry_error.hpp"
#include "zel/core/error/storage_error.hpp"

#include <memory>
#include <optional>
#include <string>

namespace zel::core {

struct ProjectError {
  enum class Kind {
    Io,
    Manifest,
    ManifestEdit,
    ManifestStructure,
    HoudiniManifestSerialize,
    Storage,
    Fetch,
    InvalidPackageSource,
    NoRegistriesConfigured,
    RegistryResolution,
    RegistryConfiguration,
    NoMatchingVersion,
    PythonResolution,
    MissingRequiredEnv,
    InvalidEnvExpression,
    PackageEnvNotReady,
  };
  Kind kind{};
  std::optional<base::fs::IoOp> io{};               // Io
  std::optional<package::ManifestError> manifest{}; // Manifest
  std::filesystem::path path{}; // ManifestEdit, ManifestStructure, HoudiniManifestSerialize
  // ManifestEdit and HoudiniManifestSerialize: the library error's text; ManifestStructure,
  // InvalidEnvExpression: the message; PackageEnvNotReady: the text itself.
  std::string text{};
  std::shared_ptr<const StorageError> storage{}; // Storage
  std::shared_ptr<const ArchiveError> fetch{};   // Fetch
  std::optional<PackageSourceError> source{};    // InvalidPackageSource
  std::string name{},
      version_req{}; // NoRegistriesConfigured, RegistryResolution, NoMatchingVersion
  std::optional<RegistryError> registry{}; // RegistryResolution, RegistryConfiguration
  std::optional<BoxedError> boxed{};       // PythonResolution
  std::string var{}, package{};            // MissingRequiredEnv, InvalidEnvExpression

  static ProjectError from_io(base::fs::IoOp io) { return {.kind = Kind::Io, .io = std::move(io)}; }
  static ProjectError from_storage(StorageError error) {
    return {.kind = Kind::Storage,
            .storage = std::make_shared<const StorageError>(std::move(error))};
  }
  static ProjectError from_fetch(ArchiveError error) {
    return {.kind = Kind::Fetch, .fetch = std::make_shared<const ArchiveError>(std::move(error))};
  }

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

} // namespace zel::core
