// Errors of the package store (`StorageError`) with the discovery and resolution forms it
// wraps.
#pragma once

#include "zel/core/error/error_kinds.hpp"
#include "zel/package/manifest_error.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace zel::core {

// A `ManifestError` as a link of a chain and in debug form.
CauseChain manifest_causes(const package::ManifestError& error);
std::string manifest_debug(const package::ManifestError& error);

// The kind `Manifest` of the families above the store: transparent over a manifest's failure,
// shown in debug form by its message alone.
struct TransparentManifest {
  static constexpr std::string_view kName = "Manifest";
  package::ManifestError manifest;
  std::string message() const { return manifest.message(); }
  CauseChain causes() const { return manifest_causes(manifest); }
  void debug_fields(DebugForm& form) const { form.field("0", manifest.message()); }
};

// Failure to discover a project's packages: an `IoOp` or a `ManifestError`, both shown as
// they are.
struct DiscoveryError {
  std::variant<base::fs::IoOp, package::ManifestError> source;

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

struct StorageError;

// Dependency resolution failure: one form, a boxed `StorageError`, shown as that error.
struct ResolutionError {
  std::shared_ptr<const StorageError> storage;
};

struct StorageError : KindedError<StorageError> {
  using Io = TransparentIo;
  struct Manifest {
    static constexpr std::string_view kName = "Manifest";
    package::ManifestError manifest;
    std::string message() const { return manifest.message(); }
    CauseChain causes() const { return manifest_causes(manifest); }
    void debug_fields(DebugForm& form) const { form.nested("0", manifest_debug(manifest)); }
  };
  struct PackageNotFound {
    static constexpr std::string_view kName = "PackageNotFound";
    std::string text;
    std::string message() const { return "Package not found: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  struct ProjectDiscovery {
    static constexpr std::string_view kName = "ProjectDiscovery";
    DiscoveryError discovery;
    std::string message() const { return discovery.message(); }
    CauseChain causes() const { return discovery.causes(); }
    void debug_fields(DebugForm& form) const { form.nested("0", discovery.debug()); }
  };
  struct DependencyResolution {
    static constexpr std::string_view kName = "DependencyResolution";
    ResolutionError resolution;
    std::string message() const;
    CauseChain causes() const;
    void debug_fields(DebugForm& form) const;
  };
  struct PythonCleanup {
    static constexpr std::string_view kName = "PythonCleanup";
    std::string text;
    std::string message() const { return "Python cleanup failed: " + text; }
    void debug_fields(DebugForm& form) const { form.field("0", text); }
  };
  // `text` says what is wrong with the ledger; the message adds why nothing is cleaned.
  struct GlobalLedger {
    static constexpr std::string_view kName = "GlobalLedger";
    std::string text;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("message", text); }
  };
  struct PackageInUse {
    static constexpr std::string_view kName = "PackageInUse";
    std::string name;
    std::string version;
    base::fs::IoError io;
    std::string message() const;
    CauseChain causes() const { return chain_of(io); }
    void debug_fields(DebugForm& form) const {
      form.field("name", name).field("version", version).nested("source", debug_of(io));
    }
  };

  // A name or version that cannot become one folder name of the store.
  struct UnsafeName {
    static constexpr std::string_view kName = "UnsafeName";
    std::string what; // "package name", "version"
    std::string text;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("what", what).field("text", text); }
  };
  // The store folder of a slug and version holds another creator's package.
  struct CreatorConflict {
    static constexpr std::string_view kName = "CreatorConflict";
    std::filesystem::path path;
    std::string installed; // creator/slug
    std::string requested; // creator/slug
    std::string version;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("path", path)
          .field("installed", installed)
          .field("requested", requested)
          .field("version", version);
    }
  };

  base::ErrorFamily<Io, Manifest, PackageNotFound, ProjectDiscovery, DependencyResolution,
                    PythonCleanup, GlobalLedger, PackageInUse, UnsafeName, CreatorConflict>
      kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> StorageError(K&& k)
      : kind(std::forward<K>(k)) {}

  static StorageError from_io(base::fs::IoOp io) { return Io{std::move(io)}; }
};

} // namespace zel::core
