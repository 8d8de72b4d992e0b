#include "zel/core/error/storage_error.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

CauseChain manifest_causes(const package::ManifestError& error) {
  if (auto cause = error.cause())
    return {*cause};
  return {};
}

std::string manifest_debug(const package::ManifestError& error) {
  static constexpr std::string_view kNames[] = {"NotFound", "Read", "Parse"};
  DebugForm form(kNames[static_cast<int>(error.kind)]);
  form.field("path", error.path);
  if (error.io)
    form.nested("source", debug_of(*error.io));
  if (error.kind == package::ManifestError::Kind::Parse)
    form.field("source", error.toml_error);
  return form.str();
}

} // namespace

std::string DiscoveryError::message() const {
  if (io)
    return io->message();
  return manifest ? manifest->message() : std::string();
}

CauseChain DiscoveryError::causes() const {
  if (io)
    return chain_of(io->source);
  return manifest ? manifest_causes(*manifest) : CauseChain{};
}

std::string DiscoveryError::debug() const {
  if (io)
    return DebugForm("Io").nested("0", debug_of(*io)).str();
  return DebugForm("Manifest").nested("0", manifest ? manifest_debug(*manifest) : "").str();
}

std::string StorageError::message() const {
  switch (kind) {
  case Kind::Io: return io ? io->message() : std::string();
  case Kind::Manifest: return manifest ? manifest->message() : std::string();
  case Kind::PackageNotFound: return "Package not found: " + text;
  case Kind::ProjectDiscovery: return discovery ? discovery->message() : std::string();
  case Kind::DependencyResolution:
    return resolution && resolution->storage ? resolution->storage->message() : std::string();
  case Kind::PythonCleanup: return "Python cleanup failed: " + text;
  case Kind::GlobalLedger:
    return text + ". Refusing to clean up — without the global ledger, globally installed "
                  "packages would look unreferenced and be deleted.";
  case Kind::PackageInUse:
    return fmt::format("Package {}@{} is in use by another process; close any running Houdini "
                       "that depends on it and try again ({})",
                       name, version, io_error ? io_error->message() : std::string());
  }
  return {};
}

CauseChain StorageError::causes() const {
  switch (kind) {
  case Kind::Io: return io ? chain_of(io->source) : CauseChain{};
  case Kind::Manifest: return manifest ? manifest_causes(*manifest) : CauseChain{};
  case Kind::ProjectDiscovery: return discovery ? discovery->causes() : CauseChain{};
  case Kind::DependencyResolution:
    return resolution && resolution->storage ? resolution->storage->causes() : CauseChain{};
  case Kind::PackageInUse: return io_error ? chain_of(*io_error) : CauseChain{};
  default: return {};
  }
}

std::string StorageError::debug() const {
  static constexpr std::string_view kNames[] = {"Io",
                                                "Manifest",
                                                "PackageNotFound",
                                                "ProjectDiscovery",
                                                "DependencyResolution",
                                                "PythonCleanup",
                                                "GlobalLedger",
                                                "PackageInUse"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  switch (kind) {
  case Kind::Io:
    if (io)
      form.nested("0", debug_of(*io));
    break;
  case Kind::Manifest:
    if (manifest)
      form.nested("0", manifest_debug(*manifest));
    break;
  case Kind::PackageNotFound:
  case Kind::PythonCleanup: form.field("0", text); break;
  case Kind::GlobalLedger: form.field("message", text); break;
  case Kind::ProjectDiscovery:
    if (discovery)
      form.nested("0", discovery->debug());
    break;
  case Kind::DependencyResolution:
    if (resolution && resolution->storage)
      form.nested("0", DebugForm("Storage").nested("0", resolution->storage->debug()).str());
    break;
  case Kind::PackageInUse:
    form.field("name", name).field("version", version);
    if (io_error)
      form.nested("source", debug_of(*io_error));
    break;
  }
  return form.str();
}

} // namespace zel::core
