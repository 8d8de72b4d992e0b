#include "desktop/shell/cache_reconcile.hpp"

#include "base/log/log.hpp"
#include "desktop/bindings/shell_event_types.hpp"
#include "desktop/db/cache_reconcile.hpp"
#include "desktop/events/events.hpp"
#include "desktop/shell/startup_steps.hpp"

namespace desktop::shell {

void reconcile_team_cache_with_store(const webview::AppHandle& app,
                                     const InstalledPackagePaths& installed) {
  if (!installed) {
    base::log::warn(kSetupTarget, "Reconcile: skipped — could not read ZEL CAS: {}",
                    installed.error());
    return;
  }
  db::InstalledPackageSet set;
  for (const std::string& path : *installed)
    set.add(path);
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kSetupTarget, "Reconcile: could not open DB for team-cache reset: {}",
                    db.error().message);
    return;
  }
  std::uint64_t count = 0;
  if (auto reset = db::reset_missing_package_sync(*db, set); reset) {
    count = *reset;
  } else {
    base::log::warn(kSetupTarget, "Reconcile: team-cache reset failed: {}", reset.error().message);
  }
  db->close();
  if (count > 0)
    emit_zel_cache_reconciled(app, count);
}

void emit_zel_cache_reconciled(const webview::AppHandle& app, std::uint64_t count) {
  events::emit_event(app, ZelCacheReconciledEvent{count});
}

} // namespace desktop::shell
