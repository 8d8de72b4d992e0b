#include "zel/core/error/project_error.hpp"

#include <fmt/format.h>

namespace zel::core {

std::string ProjectError::message() const {
  switch (kind) {
  case Kind::Io: return io ? io->message() : std::string();
  case Kind::Manifest: return manifest ? manifest->message() : std::string();
  case Kind::ManifestEdit: return fmt::format("Failed to parse {} as editable TOML", path.string());
  case Kind::ManifestStructure: return fmt::format("{}: {}", path.string(), text);
  case Kind::HoudiniManifestSerialize:
    return fmt::format("Failed to serialise Houdini manifest at {}", path.string());
  case Kind::Storage: return storage ? storage->message() : std::string();
  case Kind::Fetch: return fetch ? fetch->message() : std::string();
  case Kind::InvalidPackageSource: return source ? source->message() : std::string();
  case Kind::NoRegistriesConfigured:
    return fmt::format("Cannot install {} {}: no package registries are configured. Run 'zel "
                       "registry add <url>' to add one.",
                       name, version_req);
  case Kind::RegistryResolution:
    return fmt::format("Failed to resolve {} {} from registry", name, version_req);
  case Kind::RegistryConfiguration: return "Invalid registry configuration";
  case Kind::NoMatchingVersion:
    return fmt::format("No version of {} matches requirement {}", name, version_req);
  case Kind::PythonResolution: return "Python dependency resolution failed";
  case Kind::MissingRequiredEnv:
    return fmt::format("Required env var '{}' for package '{}' has no value. Set it in this "
                       "project's [runtime] section in zel.toml.",
                       var, package);
  case Kind::InvalidEnvExpression:
    return fmt::format("Invalid conditional value for env var '{}' in package '{}': {}", var,
                       package, text);
  case Kind::PackageEnvNotReady: return text;
  }
  return {};
}

CauseChain ProjectError::causes() const {
  switch (kind) {
  case Kind::Io: return io ? chain_of(io->source) : CauseChain{};
  case Kind::Manifest:
    if (manifest)
      if (auto cause = manifest->cause())
        return {*cause};
    return {};
  case Kind::ManifestEdit:
  case Kind::HoudiniManifestSerialize: return chain_of_text(text);
  case Kind::Storage: return storage ? storage->causes() : CauseChain{};
  case Kind::Fetch: return fetch ? fetch->causes() : CauseChain{};
  case Kind::RegistryResolution:
  case Kind::RegistryConfiguration: return registry ? chain_of(*registry) : CauseChain{};
  case Kind::PythonResolution: return boxed ? chain_of(*boxed) : CauseChain{};
  default: return {};
  }
}

std::string ProjectError::debug() const {
  static constexpr std::string_view kNames[] = {"Io",
                                                "Manifest",
                                                "ManifestEdit",
                                                "ManifestStructure",
                                                "HoudiniManifestSerialize",
                                                "Storage",
                                                "Fetch",
                                                "InvalidPackageSource",
                                                "NoRegistriesConfigured",
                                                "RegistryResolution",
                                                "RegistryConfiguration",
                                                "NoMatchingVersion",
                                                "PythonResolution",
                                                "MissingRequiredEnv",
                                                "InvalidEnvExpression",
                                                "PackageEnvNotReady"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  switch (kind) {
  case Kind::Io:
    if (io)
      form.nested("0", debug_of(*io));
    break;
  case Kind::Manifest:
    if (manifest)
      form.field("0", manifest->message());
    break;
  case Kind::ManifestEdit:
  case Kind::HoudiniManifestSerialize: form.field("path", path).field("source", text); break;
  case Kind::ManifestStructure: form.field("path", path).field("message", text); break;
  case Kind::Storage:
    if (storage)
      form.nested("0", storage->debug());
    break;
  case Kind::Fetch:
    if (fetch)
      form.nested("0", fetch->debug());
    break;
  case Kind::InvalidPackageSource:
    if (source)
      form.nested("0", source->debug());
    break;
  case Kind::NoRegistriesConfigured:
  case Kind::NoMatchingVersion: form.field("name", name).field("version_req", version_req); break;
  case Kind::RegistryResolution:
    form.field("name", name).field("version_req", version_req);
    if (registry)
      form.nested("source", registry->debug());
    break;
  case Kind::RegistryConfiguration:
    if (registry)
      form.nested("0", registry->debug());
    break;
  case Kind::PythonResolution:
    if (boxed)
      form.field("0", boxed->message);
    break;
  case Kind::MissingRequiredEnv: form.field("var", var).field("package", package); break;
  case Kind::InvalidEnvExpression:
    form.field("var", var).field("package", package).field("message", text);
    break;
  case Kind::PackageEnvNotReady: form.field("0", text); break;
  }
  return form.str();
}

} // namespace zel::core
