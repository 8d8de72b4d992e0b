// Finding a package by its request ("creator/slug@1.2.0", or without a version for the newest
// installed): a project's developer link first, then the store folder of that exact version,
// then the highest installed version. And the package a script source names.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/packages/package_script_types.hpp"
#include "desktop/packages/run_registries.hpp"
#include "desktop/records/app_error.hpp"
#include "zel/core/registry/registry_set.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {

inline constexpr std::string_view kResolveTarget =
    "brackenfold_desktop_lib::commands::package_resolve";

struct ResolvedPackage {
  std::string name; // the manifest's package path, creator/slug
  std::filesystem::path root;
  ::zel::package::PackageManifest manifest;
  bool dev = false; // a developer link supplied it
};

// The context of one resolution pass; not shared between passes.
struct PackageResolver {
  std::shared_ptr<const ::zel::core::StorageManager> store;
  std::map<std::string, std::string> dev_links; // package name -> folder as stored
  // Loaded by the first lookup without a version and kept, even when that load failed.
  std::optional<std::vector<::zel::core::InstalledPackage>> installed;
  // The registries of the run the pass belongs to; made by the first package request that
  // reaches a registry when the pass has none of its own.
  std::shared_ptr<RunRegistries> registries;
};

// Byte order unless both texts are semantic versions; those compare by precedence, then by
// build metadata.
std::strong_ordering compare_version_texts(std::string_view a, std::string_view b);

// The store opened (its failure returned) and, for a target, that project's developer links
// (a database that cannot be read leaves none).
std::expected<PackageResolver, AppError>
open_package_resolver(const std::optional<std::string>& target_id);

// The installed list of the pass, loaded on first use (a failed listing is logged and counts
// as an empty store).
const std::vector<::zel::core::InstalledPackage>& resolver_installed(PackageResolver& resolver);

// The package of a package request found locally, or none.
std::optional<ResolvedPackage> resolve_package_spec(PackageResolver& resolver,
                                                    std::string_view spec);

// The folder and manifest a script source names: a "path" source read from its folder, an
// "installed" one from the store without developer links ("Package {}@{} is not installed").
std::expected<std::pair<std::filesystem::path, ::zel::package::PackageManifest>, AppError>
resolve_source(const PackageScriptsSource& source);

} // namespace desktop::packages
