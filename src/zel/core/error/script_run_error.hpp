// Errors of package scripts and prepack steps (`ScriptRunError`).
#pragma once

#include "base/toml/toml_file_error.hpp"
#include "zel/core/error/error_chain.hpp"
#include "zel/core/error/project_error.hpp"
#include "zel/core/error/python_error.hpp"
#include "zel/core/error/storage_error.hpp"
#include "zel/package/manifest_error.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zel::core {

struct ScriptRunError {
  enum class Kind {
    ScriptNotFound,
    PrepackScriptNotFound,
    NoCommandForHostOs,
    PrepackFailed,
    ScriptEnvironment,
    PackageEnvironment,
    Config,
    StorageInit,
    Other,
  };
  Kind kind{};
  std::string script{};                              // all but Config, StorageInit, Other
  std::string os{};                                  // NoCommandForHostOs
  std::int32_t status = 0;                           // PrepackFailed
  std::optional<PythonError> python{};               // ScriptEnvironment
  std::shared_ptr<const ProjectError> project{};     // PackageEnvironment
  std::optional<base::toml::TomlFileError> config{}; // Config
  std::shared_ptr<const StorageError> storage{};     // StorageInit
  std::optional<BoxedError> other{};                 // Other

  std::string message() const;
  CauseChain causes() const;
  std::string debug() const;
};

// Wraps a `LockError` (a `TomlFileError`) into its debug and chain forms.
CauseChain chain_of_toml_file_error(const base::toml::TomlFileError& error);

} // namespace zel::core
