// What a run may still use while the package registries cannot be asked: the version of a
// package that the project folder's previous manifest named and that this machine has installed.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace desktop::projects {

// The version to keep for a package given without a version, or none when the folder's last
// manifest named none for it or the store does not hold that version.
using InstalledVersionLookup = std::function<std::optional<std::string>(std::string_view name)>;

// A lookup over the folder's `zel.toml` as it is before this run writes it anew, and the package
// store, each read on first use only (a run whose registries answer reads neither).
InstalledVersionLookup previously_installed_versions(std::filesystem::path folder);

} // namespace desktop::projects
