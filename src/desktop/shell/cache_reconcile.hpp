// The start-up reconcile of an existing installation: team projects marked as package-synced
// whose packages the package store no longer holds are marked unsynced again, and the
// front-end hears how many ("zel-cache-reconciled-event"). Every failure is logged; start-up
// always goes on.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace webview {
class AppHandle;
}

namespace desktop::shell {

// The package paths ("creator/slug") of the store's installed packages, or why the store
// could not be read.
using InstalledPackagePaths = std::expected<std::vector<std::string>, std::string>;

void reconcile_team_cache_with_store(const webview::AppHandle& app,
                                     const InstalledPackagePaths& installed);

// "zel-cache-reconciled-event" with {"teamProjectsReset": count}; a failed send is logged.
void emit_zel_cache_reconciled(const webview::AppHandle& app, std::uint64_t count);

} // namespace desktop::shell
