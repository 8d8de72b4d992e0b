// What a run may still use while the package registries cannot be asked: an installed version of
// each package that suits the project, the one the folder's last manifest named first.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zel::core {
struct InstalledPackage;
}

namespace desktop::projects {

// The version kept for a package given without a version, or why none can be: "no version of it
// is installed on this computer", or which installed versions do not suit the project's Houdini.
using InstalledChoice = std::expected<std::string, std::string>;

// `last_named` when it is installed and suits `houdini_version`, else the newest installed version
// that suits it. A version suits when its package states no Houdini requirement or one that admits
// the project's Houdini.
InstalledChoice choose_installed_version(std::span<const zel::core::InstalledPackage> installed,
                                         std::string_view name,
                                         std::optional<std::string_view> last_named,
                                         std::string_view houdini_version);

using InstalledVersionLookup = std::function<InstalledChoice(std::string_view name)>;

// The choice over the folder's `zel.toml` as it is before this run writes it anew, and the package
// store, each read on first use only (a run whose registries answer reads neither).
InstalledVersionLookup installed_version_lookup(std::filesystem::path folder,
                                                std::string houdini_version);

} // namespace desktop::projects
