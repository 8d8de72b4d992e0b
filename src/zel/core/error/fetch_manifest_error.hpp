// Errors of resolving one package specification to its manifest (`FetchManifestError`), and
// of the lock file (`LockError`).
#pragma once

#include "base/toml/toml_file_error.hpp"
#include "zel/core/error/archive_error.hpp"
#include "zel/core/error/registry_error.hpp"
#include "zel/core/error/storage_error.hpp"
#include "zel/package/manifest_error.hpp"

#include <optional>
#include <string>

namespace zel::core {

struct FetchManifestError {
  enum class Kind { Storage, Registry, Fetch, Manifest, NoVersions };
  Kind kind{};
  std::optional<StorageError> storage{};
  std::optional<RegistryError> registry{};
  std::optional<ArchiveError> fetch{};
  std::optional<package::ManifestError> manifest{};
  std::string package{}; // NoVersions

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

// One form, `Toml`, transparent over its `TomlFileError`.
struct LockError {
  base::toml::TomlFileError toml{};

  std::string message() const { return toml.message(); }
  CauseChain causes() const;
  std::string debug() const;
};

} // namespace zel::core
