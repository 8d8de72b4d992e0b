#include "zel/core/error/registry_error.hpp"

#include <fmt/format.h>

namespace zel::core {

std::string RegistryError::message() const {
  switch (kind) {
  case Kind::PackageNotFound: return fmt::format("Package '{}' not found in registry", name);
  case Kind::VersionNotFound:
    return fmt::format("Version '{}' of package '{}' not found in registry", version, name);
  case Kind::NoCompatibleBuild:
    return fmt::format(
        "Version '{}' of package '{}' has no build compatible with host platform '{}'", version,
        name, host);
  case Kind::NetworkError: return "Failed to connect to registry: " + text;
  case Kind::ParseError: return "Failed to parse registry data: " + text;
  case Kind::Io: return io ? io->message() : std::string();
  case Kind::GitError: return "Git operation failed: " + text;
  case Kind::ChecksumMismatch:
    return fmt::format("Checksum mismatch for {}@{}: expected {}, got {}", name, version, expected,
                       actual);
  case Kind::UnknownRegistry:
    return fmt::format("Dependency pins registry '{}', which is not configured. Add it with `zel "
                       "registry add <url> --name {}`, or drop the `registry` key to resolve "
                       "across all configured registries.",
                       name, name);
  }
  return {};
}

CauseChain RegistryError::causes() const {
  if (kind == Kind::NetworkError)
    return chain_of_text(text);
  if (kind == Kind::Io && io)
    return chain_of(io->source);
  return {};
}

std::string RegistryError::debug() const {
  static constexpr std::string_view kNames[] = {
      "PackageNotFound", "VersionNotFound",  "NoCompatibleBuild",
      "NetworkError",    "ParseError",       "Io",
      "GitError",        "ChecksumMismatch", "UnknownRegistry"};
  DebugForm form(kNames[static_cast<int>(kind)]);
  switch (kind) {
  case Kind::PackageNotFound:
  case Kind::UnknownRegistry: form.field("name", name); break;
  case Kind::VersionNotFound: form.field("name", name).field("version", version); break;
  case Kind::NoCompatibleBuild:
    form.field("name", name).field("version", version).field("host", host);
    break;
  case Kind::NetworkError:
  case Kind::ParseError:
  case Kind::GitError: form.field("0", text); break;
  case Kind::Io:
    if (io)
      form.nested("0", debug_of(*io));
    break;
  case Kind::ChecksumMismatch:
    form.field("name", name)
        .field("version", version)
        .field("expected", expected)
        .field("actual", actual);
    break;
  }
  return form.str();
}

} // namespace zel::core
