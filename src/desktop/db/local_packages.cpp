#include "desktop/db/local_packages.hpp"

#include "base/time/rfc3339.hpp"
#include "desktop/db/package_link_rows.hpp"

namespace desktop::db {

std::expected<LocalPackage, AppError> insert_local_package(Connection& db, std::string_view name,
                                                           std::string_view target_id,
                                                           std::string_view path) {
  std::string created_at = base::time::now_rfc3339();
  auto done = db.execute(
      "INSERT OR REPLACE INTO local_packages (name, target_id, path, created_at) VALUES (?1, ?2, "
      "?3, ?4)",
      name, target_id, path, created_at);
  if (!done)
    return std::unexpected(db_error("Failed to add local package: {}", done.error().message));
  return LocalPackage{std::string(name), std::string(target_id), std::string(path), created_at};
}

std::expected<std::vector<LocalPackage>, AppError>
query_local_packages_for_target(Connection& db, std::string_view target_id) {
  auto stmt = db.prepare(
      "SELECT name, target_id, path, created_at FROM local_packages WHERE target_id = ?1 ORDER "
      "BY created_at DESC");
  if (!stmt)
    return std::unexpected(db_error("Failed to query local packages: {}", stmt.error().message));
  if (auto bound = stmt->bind(1, target_id); !bound)
    return std::unexpected(db_error("Failed to read local packages: {}", bound.error().message));
  return collect_package_link_rows<LocalPackage>(
      *stmt, {"Failed to read local packages", "Failed to deserialize local package row"});
}

std::expected<void, AppError> delete_local_package_row(Connection& db, std::string_view name,
                                                       std::string_view target_id) {
  auto done =
      db.execute("DELETE FROM local_packages WHERE name = ?1 AND target_id = ?2", name, target_id);
  if (!done)
    return std::unexpected(db_error("Failed to remove local package: {}", done.error().message));
  return {};
}

} // namespace desktop::db
