#include "zel/core/error/storage_error.hpp"

#include "base/text/utf8.hpp"

#include <fmt/format.h>

namespace zel::core {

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

std::string DiscoveryError::message() const {
  return std::visit([](const auto& error) { return error.message(); }, source);
}

CauseChain DiscoveryError::causes() const {
  if (const auto* io = std::get_if<base::fs::IoOp>(&source))
    return chain_of(io->source);
  return manifest_causes(std::get<package::ManifestError>(source));
}

std::string DiscoveryError::debug() const {
  if (const auto* io = std::get_if<base::fs::IoOp>(&source))
    return DebugForm("Io").nested("0", debug_of(*io)).str();
  return DebugForm("Manifest")
      .nested("0", manifest_debug(std::get<package::ManifestError>(source)))
      .str();
}

std::string StorageError::DependencyResolution::message() const {
  return resolution.storage ? resolution.storage->message() : std::string();
}

CauseChain StorageError::DependencyResolution::causes() const {
  return resolution.storage ? resolution.storage->causes() : CauseChain{};
}

void StorageError::DependencyResolution::debug_fields(DebugForm& form) const {
  if (resolution.storage)
    form.nested("0", DebugForm("Storage").nested("0", resolution.storage->debug()).str());
}

std::string StorageError::GlobalLedger::message() const {
  return text + ". Refusing to clean up — without the global ledger, globally installed "
                "packages would look unreferenced and be deleted.";
}

std::string StorageError::PackageInUse::message() const {
  return fmt::format("Package {}@{} is in use by another process; close any running Houdini "
                     "that depends on it and try again ({})",
                     name, version, io.message());
}

std::string StorageError::UnsafeName::message() const {
  return fmt::format("The {} '{}' cannot name a folder of the package store: it must be one "
                     "path segment, not empty, without '/', '\\', NUL or '..'",
                     what, text);
}

std::string StorageError::CreatorConflict::message() const {
  return fmt::format("Cannot install {}@{}: its store folder {} already holds {}@{}, another "
                     "creator's package with the same slug. Remove that package first.",
                     requested, version, base::text::path_to_utf8_lossy(path), installed, version);
}

} // namespace zel::core
