// Errors of package scripts and prepack steps (`ScriptRunError`).
#pragma once

#include "base/toml/toml_file_error.hpp"
#include "zel/core/error/error_kinds.hpp"
#include "zel/core/error/project_error.hpp"
#include "zel/core/error/python_error.hpp"
#include "zel/core/error/storage_error.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace zel::core {

// A `TomlFileError` as the head of a chain: its message, then its own cause.
CauseChain chain_of_toml_file_error(const base::toml::TomlFileError& error);

struct ScriptRunError : KindedError<ScriptRunError> {
  struct ScriptNotFound {
    static constexpr std::string_view kName = "ScriptNotFound";
    std::string script;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("script", script); }
  };
  struct PrepackScriptNotFound {
    static constexpr std::string_view kName = "PrepackScriptNotFound";
    std::string script;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("script", script); }
  };
  struct NoCommandForHostOs {
    static constexpr std::string_view kName = "NoCommandForHostOs";
    std::string script;
    std::string os;
    std::string message() const;
    void debug_fields(DebugForm& form) const { form.field("script", script).field("os", os); }
  };
  struct PrepackFailed {
    static constexpr std::string_view kName = "PrepackFailed";
    std::string script;
    std::int32_t status = 0;
    std::string message() const;
    void debug_fields(DebugForm& form) const {
      form.field("script", script).number("status", status);
    }
  };
  struct ScriptEnvironment {
    static constexpr std::string_view kName = "ScriptEnvironment";
    std::string script;
    PythonError python;
    std::string message() const;
    CauseChain causes() const { return chain_of(python); }
    void debug_fields(DebugForm& form) const {
      form.field("script", script).nested("source", python.debug());
    }
  };
  struct PackageEnvironment {
    static constexpr std::string_view kName = "PackageEnvironment";
    std::string script;
    std::shared_ptr<const ProjectError> project;
    std::string message() const;
    CauseChain causes() const { return project ? chain_of(*project) : CauseChain{}; }
    void debug_fields(DebugForm& form) const {
      form.field("script", script);
      if (project)
        form.nested("source", project->debug());
    }
  };
  struct Config {
    static constexpr std::string_view kName = "Config";
    base::toml::TomlFileError config;
    std::string message() const { return "Failed to load ZEL configuration"; }
    CauseChain causes() const { return chain_of_toml_file_error(config); }
    void debug_fields(DebugForm& form) const { form.field("0", config.message()); }
  };
  struct StorageInit {
    static constexpr std::string_view kName = "StorageInit";
    std::shared_ptr<const StorageError> storage;
    std::string message() const { return "Failed to initialize package storage"; }
    CauseChain causes() const { return storage ? chain_of(*storage) : CauseChain{}; }
    void debug_fields(DebugForm& form) const {
      if (storage)
        form.nested("0", storage->debug());
    }
  };
  // Transparent over any other error.
  struct Other {
    static constexpr std::string_view kName = "Other";
    BoxedError other;
    std::string message() const { return other.message; }
    CauseChain causes() const { return other.causes; }
    void debug_fields(DebugForm& form) const { form.field("0", other.message); }
  };

  base::ErrorFamily<ScriptNotFound, PrepackScriptNotFound, NoCommandForHostOs, PrepackFailed,
                    ScriptEnvironment, PackageEnvironment, Config, StorageInit, Other>
      kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> ScriptRunError(K&& k)
      : kind(std::forward<K>(k)) {}
};

} // namespace zel::core
