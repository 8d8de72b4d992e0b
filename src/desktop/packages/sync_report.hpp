// The log summary written after a project's packages were synced: how many were downloaded,
// found in the store or linked from a folder, and at debug one line per package.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zel/core/sync/project_sync.hpp"

namespace desktop::packages {

struct SyncedPackage {
  struct Fresh {
    std::string sha256; // hexadecimal
  };
  struct CacheHit {};
  struct PathDependency {
    std::filesystem::path folder;
  };

  std::string package_path;
  std::string version;
  std::variant<Fresh, CacheHit, PathDependency> outcome;
};

// One entry per outcome of a sync, in the sync's order.
std::vector<SyncedPackage> synced_packages(const ::zel::core::SyncOutcomes& outcomes);

// Logs nothing for an empty list; otherwise "[{label}] sync complete: ..." at info and, when
// debug is on, one line per package.
void log_sync_report(std::string_view label, std::span<const SyncedPackage> packages);

} // namespace desktop::packages
