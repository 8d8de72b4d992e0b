#include "desktop/db/cache_reconcile.hpp"

#include <utility>
#include <vector>

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/db/error.hpp"

namespace desktop::db {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::db::sync_cache";

std::string_view slug_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string_view package_id_without_version(std::string_view package_id) {
  const auto at = package_id.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == package_id.size())
    return package_id;
  return package_id.substr(0, at);
}

void InstalledPackageSet::add(std::string_view package_path) {
  paths_.emplace(package_path);
  slugs_.emplace(slug_of(package_path));
}

bool InstalledPackageSet::holds(std::string_view package_id) const {
  const std::string_view name = package_id_without_version(package_id);
  if (name.find('/') == std::string_view::npos)
    return slugs_.contains(name);
  return paths_.contains(name);
}

std::expected<std::uint64_t, AppError>
reset_missing_package_sync(Connection& db, const InstalledPackageSet& installed) {
  auto query =
      db.prepare("SELECT id, package_ids FROM shared_project_cache WHERE packages_synced = 1");
  if (!query)
    return std::unexpected(
        db_error("Failed to query cache for reconcile: {}", query.error().message));
  std::vector<std::pair<std::string, std::string>> rows;
  for (;;) {
    auto row = query->step();
    if (!row)
      return std::unexpected(
          db_error("Failed to read cache for reconcile: {}", row.error().message));
    if (!*row)
      break;
    auto id = query->text(0);
    auto package_ids = query->text(1);
    if (id && package_ids)
      rows.emplace_back(std::move(*id), std::move(*package_ids));
  }

  std::uint64_t reset = 0;
  for (const auto& [id, package_ids] : rows) {
    auto ids = base::codec::read_json<std::vector<std::string>>(package_ids);
    if (!ids)
      continue;
    bool missing = false;
    for (const std::string& package_id : *ids) {
      if (!installed.holds(package_id)) {
        missing = true;
        break;
      }
    }
    if (!missing)
      continue;
    auto done = db.execute(
        "UPDATE shared_project_cache SET packages_synced = 0, packages_sync_error = NULL "
        "WHERE id = ?1",
        id);
    if (!done) {
      base::log::warn(kTarget, "Reconcile: failed to reset packages_synced for {}: {}", id,
                      done.error().message);
      continue;
    }
    ++reset;
  }
  if (reset > 0) {
    base::log::info(kTarget,
                    "Reconcile: reset packages_synced for {} team project(s) — CAS no longer has "
                    "their packages",
                    reset);
  }
  return reset;
}

} // namespace desktop::db
