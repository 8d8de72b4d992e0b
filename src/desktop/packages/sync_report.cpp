#include "desktop/packages/sync_report.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/packages/package_config.hpp"

namespace desktop::packages {

std::vector<SyncedPackage> synced_packages(const ::zel::core::SyncOutcomes& outcomes) {
  std::vector<SyncedPackage> packages;
  packages.reserve(outcomes.size());
  for (const auto& [name, outcome] : outcomes) {
    SyncedPackage synced{outcome.installed.manifest.package.path.text(), outcome.installed.version,
                         SyncedPackage::CacheHit{}};
    const auto* path =
        outcome.source ? std::get_if<::zel::core::LockedPathSource>(&*outcome.source) : nullptr;
    if (path != nullptr)
      synced.outcome = SyncedPackage::PathDependency{path->path};
    else if (outcome.checksum)
      synced.outcome = SyncedPackage::Fresh{*outcome.checksum};
    packages.push_back(std::move(synced));
  }
  return packages;
}

void log_sync_report(std::string_view label, std::span<const SyncedPackage> packages) {
  if (packages.empty())
    return;
  std::size_t fresh = 0, cached = 0, path = 0;
  for (const auto& package : packages) {
    fresh += std::holds_alternative<SyncedPackage::Fresh>(package.outcome);
    cached += std::holds_alternative<SyncedPackage::CacheHit>(package.outcome);
    path += std::holds_alternative<SyncedPackage::PathDependency>(package.outcome);
  }
  base::log::info(kZelTarget,
                  "[{}] sync complete: {} package(s) \u2014 {} fresh, {} cached, {} path", label,
                  packages.size(), fresh, cached, path);
  if (!base::log::enabled(kZelTarget, base::log::Level::Debug))
    return;
  for (const auto& package : packages) {
    std::string outcome;
    if (const auto* f = std::get_if<SyncedPackage::Fresh>(&package.outcome))
      outcome = "fresh (sha256 " + f->sha256.substr(0, 12) + "\u2026)";
    else if (const auto* p = std::get_if<SyncedPackage::PathDependency>(&package.outcome))
      outcome = "path dep at " + base::text::path_to_utf8_lossy(p->folder);
    else
      outcome = "cache hit";
    base::log::debug(kZelTarget, "[{}]   {} @ {} \u2192 {}", label, package.package_path,
                     package.version, outcome);
  }
}

} // namespace desktop::packages
