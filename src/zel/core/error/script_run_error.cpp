#include "zel/core/error/script_run_error.hpp"

#include <fmt/format.h>

namespace zel::core {

CauseChain chain_of_toml_file_error(const base::toml::TomlFileError& error) {
  CauseChain chain{error.message()};
  if (auto cause = error.cause())
    chain.push_back(*cause);
  return chain;
}

std::string ScriptRunError::ScriptNotFound::message() const {
  return fmt::format("No script '{}' defined in package manifest", script);
}

std::string ScriptRunError::PrepackScriptNotFound::message() const {
  return fmt::format("[stage].prepack references '{}' but no such [scripts] entry exists", script);
}

std::string ScriptRunError::NoCommandForHostOs::message() const {
  return fmt::format("Script '{}' has no command for host OS {} — its conditional cmd only "
                     "matches other platforms",
                     script, os);
}

std::string ScriptRunError::PrepackFailed::message() const {
  return fmt::format("Prepack script '{}' exited with status {} — aborting build", script, status);
}

std::string ScriptRunError::ScriptEnvironment::message() const {
  return fmt::format("Preparing environment for script '{}'", script);
}

std::string ScriptRunError::PackageEnvironment::message() const {
  return fmt::format("Preparing package environment for script '{}'", script);
}

} // namespace zel::core
