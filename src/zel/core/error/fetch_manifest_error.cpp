#include "zel/core/error/fetch_manifest_error.hpp"

namespace zel::core {

std::string FetchManifestError::message() const {
  switch (kind) {
  case Kind::Storage: return "storage error: " + (storage ? storage->message() : "");
  case Kind::Registry: return "registry error: " + (registry ? registry->message() : "");
  case Kind::Fetch: return "fetch error: " + (fetch ? fetch->message() : "");
  case Kind::Manifest: return manifest ? manifest->message() : std::string();
  case Kind::NoVersions: return "no versions available for package '" + package + "'";
  }
  return {};
}

CauseChain FetchManifestError::causes() const {
  // The wrapping variants already show their payload's text.
  if (kind == Kind::Manifest && manifest)
    if (auto cause = manifest->cause())
      return {*cause};
  return {};
}

std::string FetchManifestError::debug() const {
  static constexpr std::string_view kNames[] = {"Storage", "Registry", "Fetch", "Manifest",
                                                "NoVersions"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  switch (kind) {
  case Kind::Storage:
    if (storage)
      form.nested("0", storage->debug());
    break;
  case Kind::Registry:
    if (registry)
      form.nested("0", registry->debug());
    break;
  case Kind::Fetch:
    if (fetch)
      form.nested("0", fetch->debug());
    break;
  case Kind::Manifest:
    if (manifest)
      form.field("0", manifest->message());
    break;
  case Kind::NoVersions: form.field("package", package); break;
  }
  return form.str();
}

CauseChain LockError::causes() const {
  if (auto cause = toml.cause())
    return {*cause};
  return {};
}

std::string LockError::debug() const {
  return DebugForm("Toml").field("0", toml.message()).str();
}

} // namespace zel::core
