// The words of an install that a registry could not be asked for: which registry, and how to
// install without it, since a registry out of reach fails the install rather than being passed
// over (it may hold the package).
#pragma once

#include <optional>
#include <string>

#include "zel/core/sync/install_lock.hpp"
#include "zel/package/manifest.hpp"

namespace zel_cli {

// None when the install failed for another reason.
std::optional<std::string>
unaskable_registry_failure(const zel::core::InstallError& error,
                           const zel::package::PackageManifest& manifest);

} // namespace zel_cli
