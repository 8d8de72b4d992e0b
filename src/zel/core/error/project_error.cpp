#include "zel/core/error/project_error.hpp"

#include <fmt/format.h>

namespace zel::core {

std::string ProjectError::ManifestEdit::message() const {
  return fmt::format("Failed to parse {} as editable TOML", path.string());
}

std::string ProjectError::ManifestStructure::message() const {
  return fmt::format("{}: {}", path.string(), text);
}

std::string ProjectError::HoudiniManifestSerialize::message() const {
  return fmt::format("Failed to serialise Houdini manifest at {}", path.string());
}

std::string ProjectError::NoRegistriesConfigured::message() const {
  return fmt::format("Cannot install {} {}: no package registries are configured. Add one to "
                     "~/.zel/config.toml as a [[registries]] entry with its name, url and type.",
                     name, version_req);
}

std::string ProjectError::RegistryResolution::message() const {
  return fmt::format("Failed to resolve {} {} from registry", name, version_req);
}

std::string ProjectError::NoMatchingVersion::message() const {
  return fmt::format("No version of {} matches requirement {}", name, version_req);
}

std::string ProjectError::MissingRequiredEnv::message() const {
  return fmt::format("Required env var '{}' for package '{}' has no value. Set it in this "
                     "project's [runtime] section in zel.toml.",
                     var, package);
}

std::string ProjectError::InvalidEnvExpression::message() const {
  return fmt::format("Invalid conditional value for env var '{}' in package '{}': {}", var, package,
                     text);
}

} // namespace zel::core
