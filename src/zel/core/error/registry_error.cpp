#include "zel/core/error/registry_error.hpp"

#include <fmt/format.h>

namespace zel::core {

std::string RegistryError::PackageNotFound::message() const {
  return fmt::format("Package '{}' not found in registry", name);
}

std::string RegistryError::VersionNotFound::message() const {
  return fmt::format("Version '{}' of package '{}' not found in registry", version, name);
}

std::string RegistryError::NoCompatibleBuild::message() const {
  return fmt::format("Version '{}' of package '{}' has no build compatible with host platform '{}'",
                     version, name, host);
}

std::string RegistryError::ChecksumMismatch::message() const {
  return fmt::format("Checksum mismatch for {}@{}: expected {}, got {}", name, version, expected,
                     actual);
}

std::string RegistryError::UnknownRegistry::message() const {
  return fmt::format("Dependency pins registry '{}', which is not configured. Add it to "
                     "~/.zel/config.toml as a [[registries]] entry named '{}', or drop the "
                     "`registry` key to resolve across all configured registries.",
                     name, name);
}

} // namespace zel::core
