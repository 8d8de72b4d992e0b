// What a run may still use while the package registries cannot be asked: an installed version of
// each package that suits the project, for a package given without a version the one the
// folder's last manifest named first, for a pinned version or range the newest inside it.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zel::core {
struct InstalledPackage;
}

namespace desktop::projects {

// The version kept for a package, or why none can be: "no version of it is installed on this
// computer", which installed versions do not suit the project's Houdini, or which lie outside the
// version asked for.
using InstalledChoice = std::expected<std::string, std::string>;

// Of the installed versions of `name` inside `wanted` (every one when none is asked for; an exact
// version text when it is one, else a version requirement such as "1" or "^1.0"): `last_named`
// when it is among them and suits `houdini_version`, else the newest that suits it. A version
// suits when its package states no Houdini requirement or one that admits the project's Houdini.
InstalledChoice choose_installed_version(std::span<const zel::core::InstalledPackage> installed,
                                         std::string_view name,
                                         std::optional<std::string_view> last_named,
                                         std::string_view houdini_version,
                                         std::optional<std::string_view> wanted = std::nullopt);

class InstalledVersions;

// The choice over the folder's `zel.toml` as it is before this run writes it anew, and the
// package store, each read on first use only (a run whose registries answer and whose pinned
// versions are installed reads neither). Empty: a run that keeps nothing installed.
class InstalledVersionLookup {
public:
  InstalledVersionLookup() = default;
  explicit InstalledVersionLookup(std::shared_ptr<InstalledVersions> versions)
      : versions_(std::move(versions)) {}

  explicit operator bool() const { return versions_ != nullptr; }

  // The store holds the package at exactly this version text, as the sync finds it there
  // without asking a registry.
  bool holds(std::string_view name, std::string_view version) const;
  InstalledChoice choose(std::string_view name,
                         std::optional<std::string_view> wanted = std::nullopt) const;

private:
  std::shared_ptr<InstalledVersions> versions_;
};

InstalledVersionLookup installed_version_lookup(std::filesystem::path folder,
                                                std::string houdini_version);

} // namespace desktop::projects
