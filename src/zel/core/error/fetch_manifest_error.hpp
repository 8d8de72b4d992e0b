// Errors of resolving one package specification to its manifest (`FetchManifestError`), and
// of the lock file (`LockError`).
#pragma once

#include "base/toml/toml_file_error.hpp"
#include "zel/core/error/archive_error.hpp"
#include "zel/core/error/registry_error.hpp"
#include "zel/core/error/storage_error.hpp"
#include "zel/package/manifest_error.hpp"

#include <string>

namespace zel::core {

// The wrapping kinds show their payload's text in their message, so only `Manifest` has a
// cause of its own.
struct FetchManifestError : KindedError<FetchManifestError> {
  struct Storage {
    static constexpr std::string_view kName = "Storage";
    StorageError storage;
    std::string message() const { return "storage error: " + storage.message(); }
    void debug_fields(DebugForm& form) const { form.nested("0", storage.debug()); }
  };
  struct Registry {
    static constexpr std::string_view kName = "Registry";
    RegistryError registry;
    std::string message() const { return "registry error: " + registry.message(); }
    void debug_fields(DebugForm& form) const { form.nested("0", registry.debug()); }
  };
  struct Fetch {
    static constexpr std::string_view kName = "Fetch";
    ArchiveError fetch;
    std::string message() const { return "fetch error: " + fetch.message(); }
    void debug_fields(DebugForm& form) const { form.nested("0", fetch.debug()); }
  };
  using Manifest = TransparentManifest;
  struct NoVersions {
    static constexpr std::string_view kName = "NoVersions";
    std::string package;
    std::string message() const { return "no versions available for package '" + package + "'"; }
    void debug_fields(DebugForm& form) const { form.field("package", package); }
  };

  base::ErrorFamily<Storage, Registry, Fetch, Manifest, NoVersions> kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> FetchManifestError(K&& k)
      : kind(std::forward<K>(k)) {}
};

// One form, `Toml`, transparent over its `TomlFileError`.
struct LockError {
  base::toml::TomlFileError toml{};

  std::string message() const { return toml.message(); }
  CauseChain causes() const;
  std::string debug() const;
};

} // namespace zel::core
