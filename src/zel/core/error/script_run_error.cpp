#include "zel/core/error/script_run_error.hpp"

#include <fmt/format.h>

namespace zel::core {

CauseChain chain_of_toml_file_error(const base::toml::TomlFileError& error) {
  CauseChain chain{error.message()};
  if (auto cause = error.cause())
    chain.push_back(*cause);
  return chain;
}

std::string ScriptRunError::message() const {
  switch (kind) {
  case Kind::ScriptNotFound:
    return fmt::format("No script '{}' defined in package manifest", script);
  case Kind::PrepackScriptNotFound:
    return fmt::format("[stage].prepack references '{}' but no such [scripts] entry exists",
                       script);
  case Kind::NoCommandForHostOs:
    return fmt::format("Script '{}' has no command for host OS {} — its conditional cmd only "
                       "matches other platforms",
                       script, os);
  case Kind::PrepackFailed:
    return fmt::format("Prepack script '{}' exited with status {} — aborting build", script,
                       status);
  case Kind::ScriptEnvironment: return fmt::format("Preparing environment for script '{}'", script);
  case Kind::PackageEnvironment:
    return fmt::format("Preparing package environment for script '{}'", script);
  case Kind::Config: return "Failed to load ZEL configuration";
  case Kind::StorageInit: return "Failed to initialize package storage";
  case Kind::Other: return other ? other->message : std::string();
  }
  return {};
}

CauseChain ScriptRunError::causes() const {
  switch (kind) {
  case Kind::ScriptEnvironment: return python ? chain_of(*python) : CauseChain{};
  case Kind::PackageEnvironment: return project ? chain_of(*project) : CauseChain{};
  case Kind::Config: return config ? chain_of_toml_file_error(*config) : CauseChain{};
  case Kind::StorageInit: return storage ? chain_of(*storage) : CauseChain{};
  case Kind::Other: return other ? other->causes : CauseChain{};
  default: return {};
  }
}

std::string ScriptRunError::debug() const {
  static constexpr std::string_view kNames[] = {
      "ScriptNotFound", "PrepackScriptNotFound", "NoCommandForHostOs",
      "PrepackFailed",  "ScriptEnvironment",     "PackageEnvironment",
      "Config",         "StorageInit",           "Other"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  switch (kind) {
  case Kind::ScriptNotFound:
  case Kind::PrepackScriptNotFound: form.field("script", script); break;
  case Kind::NoCommandForHostOs: form.field("script", script).field("os", os); break;
  case Kind::PrepackFailed: form.field("script", script).number("status", status); break;
  case Kind::ScriptEnvironment:
    form.field("script", script);
    if (python)
      form.nested("source", python->debug());
    break;
  case Kind::PackageEnvironment:
    form.field("script", script);
    if (project)
      form.nested("source", project->debug());
    break;
  case Kind::Config:
    if (config)
      form.field("0", config->message());
    break;
  case Kind::StorageInit:
    if (storage)
      form.nested("0", storage->debug());
    break;
  case Kind::Other:
    if (other)
      form.field("0", other->message);
    break;
  }
  return form.str();
}

} // namespace zel::core
