// The start-up reconcile of the shared-project cache with the package store: team projects
// marked as package-synced whose packages the store no longer holds are marked unsynced again.
#pragma once

#include <cstdint>
#include <expected>
#include <set>
#include <string>
#include <string_view>

#include "desktop/db/mod.hpp"

namespace desktop::db {

// The package id without its version: the text before its last "@" unless that "@" is the
// first or the last character ("acme/rig@1.2" -> "acme/rig", "@x" -> "@x").
std::string_view package_id_without_version(std::string_view package_id);

// What the package store holds, by package path ("creator/slug") and by slug.
class InstalledPackageSet {
public:
  void add(std::string_view package_path);
  // An id naming a creator needs that exact package; an id that is a slug alone is held by
  // any creator's package of that slug.
  bool holds(std::string_view package_id) const;
  bool empty() const { return paths_.empty(); }

private:
  std::set<std::string, std::less<>> paths_;
  std::set<std::string, std::less<>> slugs_;
};

// Resets `packages_synced` (and clears `packages_sync_error`) of every synced cached team
// project that names a package outside `installed`; returns how many rows were reset. A row
// whose ids are not a JSON array of strings stays as it is; a row that cannot be reset is
// logged and the others still go through.
std::expected<std::uint64_t, AppError>
reset_missing_package_sync(Connection& db, const InstalledPackageSet& installed);

} // namespace desktop::db
