// Errors of project install, sync and package environments (`ProjectError`).
#pragma once

#include "zel/core/error/archive_error.hpp"
#include "zel/core/error/error_kinds.hpp"
#include "zel/core/error/registry_error.hpp"
#include "zel/core/error/storage_error.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace zel::core {

struct ProjectError : KindedError<ProjectError> {
  using Io = TransparentIo;
  using Manifest = TransparentManifest;
  // `source` is the TOML editor's error.
  struct ManifestEdit {
    static constexpr std::string_view kName = "ManifestEdit";
    std::filesystem::path path;
    std::string source;
    std::string message() const;
    CauseChain causes() const { return chain_of_text(source); }
    void debug_fields(DebugForm& form) const { form.field("path", path).field("source", source); }
  };
  struct ManifestStructure {
    static constexpr std::string_view kName = "ManifestStructure";
    std::filesystem::path path;
    std::string text;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("path", path).field("message", text); }
  };
  // `source` is the JSON writer's error.
  struct HoudiniManifestSerialize {
    static constexpr std::string_view kName = "HoudiniManifestSerialize";
    std::filesystem::path path;
    std::string source;
    std::string message() const;
    CauseChain causes() const { return chain_of_text(source); }
    void debug_fields(DebugForm& form) const { form.field("path", path).field("source", source); }
  };
  // Transparent over the store's error.
  struct Storage {
    static constexpr std::string_view kName = "Storage";
    std::shared_ptr<const StorageError> storage;
    std::string message() const { return storage ? storage->message() : std::string(); }
    CauseChain causes() const { return storage ? storage->causes() : CauseChain{}; }
    void debug_fields(DebugForm& form) const {
      if (storage)
        form.nested("0", storage->debug());
    }
  };
  // Transparent over the fetcher's error.
  struct Fetch {
    static constexpr std::string_view kName = "Fetch";
    std::shared_ptr<const ArchiveError> fetch;
    std::string message() const { return fetch ? fetch->message() : std::string(); }
    CauseChain causes() const { return fetch ? fetch->causes() : CauseChain{}; }
    void debug_fields(DebugForm& form) const {
      if (fetch)
        form.nested("0", fetch->debug());
    }
  };
  struct InvalidPackageSource {
    static constexpr std::string_view kName = "InvalidPackageSource";
    PackageSourceError source;
    std::string message() const { return source.message(); }
    void debug_fields(DebugForm& form) const { form.nested("0", source.debug()); }
  };
  struct NoRegistriesConfigured {
    static constexpr std::string_view kName = "NoRegistriesConfigured";
    std::string name;
    std::string version_req;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("name", name).field("version_req", version_req);
    }
  };
  struct RegistryResolution {
    static constexpr std::string_view kName = "RegistryResolution";
    std::string name;
    std::string version_req;
    RegistryError registry;
    std::string message() const;
    CauseChain causes() const { return chain_of(registry); }
    void debug_fields(DebugForm& form) const {
      form.field("name", name).field("version_req", version_req).nested("source", registry.debug());
    }
  };
  struct RegistryConfiguration {
    static constexpr std::string_view kName = "RegistryConfiguration";
    RegistryError registry;
    std::string message() const { return "Invalid registry configuration"; }
    CauseChain causes() const { return chain_of(registry); }
    void debug_fields(DebugForm& form) const { form.nested("0", registry.debug()); }
  };
  struct NoMatchingVersion {
    static constexpr std::string_view kName = "NoMatchingVersion";
    std::string name;
    std::string version_req;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("name", name).field("version_req", version_req);
    }
  };
  struct PythonResolution {
    static constexpr std::string_view kName = "PythonResolution";
    BoxedError source;
    std::string message() const { return "Python dependency resolution failed"; }
    CauseChain causes() const { return chain_of(source); }
    void debug_fields(DebugForm& form) const { form.field("0", source.message); }
  };
  struct MissingRequiredEnv {
    static constexpr std::string_view kName = "MissingRequiredEnv";
    std::string var;
    std::string package;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("var", var).field("package", package); }
  };
  struct InvalidEnvExpression {
    static constexpr std::string_view kName = "InvalidEnvExpression";
    std::string var;
    std::string package;
    std::string text;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("var", var).field("package", package).field("message", text);
    }
  };
  // Shown as the text itself.
  struct PackageEnvNotReady {
    static constexpr std::string_view kName = "PackageEnvNotReady";
    std::string text;
    std::string message() const { return text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };

  base::ErrorFamily<Io, Manifest, ManifestEdit, ManifestStructure, HoudiniManifestSerialize,
                    Storage, Fetch, InvalidPackageSource, NoRegistriesConfigured,
                    RegistryResolution, RegistryConfiguration, NoMatchingVersion, PythonResolution,
                    MissingRequiredEnv, InvalidEnvExpression, PackageEnvNotReady>
      kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> ProjectError(K&& k)
      : kind(std::forward<K>(k)) {}

  static ProjectError from_io(base::fs::IoOp io) { return Io{std::move(io)}; }
  static ProjectError from_storage(StorageError error) {
    return Storage{std::make_shared<const StorageError>(std::move(error))};
  }
  static ProjectError from_fetch(ArchiveError error) {
    return Fetch{std::make_shared<const ArchiveError>(std::move(error))};
  }
};

} // namespace zel::core
