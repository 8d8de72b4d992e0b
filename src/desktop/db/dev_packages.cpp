#include "desktop/db/dev_packages.hpp"

#include "base/time/rfc3339.hpp"
#include "desktop/db/package_link_rows.hpp"

namespace desktop::db {
namespace {

constexpr PackageLinkMessages kMessages{"Failed to read dev packages",
                                        "Failed to deserialize dev package row"};

std::expected<std::vector<DevPackage>, AppError> list(Connection& db, std::string_view sql,
                                                      const std::string_view* target_id) {
  auto stmt = db.prepare(sql);
  if (!stmt)
    return std::unexpected(db_error("Failed to query dev packages: {}", stmt.error().message));
  if (target_id)
    if (auto bound = stmt->bind(1, *target_id); !bound)
      return std::unexpected(db_error("Failed to read dev packages: {}", bound.error().message));
  return collect_package_link_rows<DevPackage>(*stmt, kMessages);
}

} // namespace

std::expected<DevPackage, AppError> insert_dev_package(Connection& db, std::string_view name,
                                                       std::string_view target_id,
                                                       std::string_view path) {
  std::string created_at = base::time::now_rfc3339();
  auto done = db.execute(
      "INSERT OR REPLACE INTO dev_packages (name, target_id, path, created_at) VALUES (?1, ?2, "
      "?3, ?4)",
      name, target_id, path, created_at);
  if (!done)
    return std::unexpected(db_error("Failed to add dev package: {}", done.error().message));
  return DevPackage{std::string(name), std::string(target_id), std::string(path), created_at};
}

std::expected<std::vector<DevPackage>, AppError>
query_dev_packages_for_target(Connection& db, std::string_view target_id) {
  return list(db,
              "SELECT name, target_id, path, created_at FROM dev_packages WHERE target_id = ?1 "
              "ORDER BY created_at DESC",
              &target_id);
}

std::expected<std::vector<DevPackage>, AppError> query_all_dev_packages(Connection& db) {
  return list(db,
              "SELECT name, target_id, path, created_at FROM dev_packages ORDER BY target_id, "
              "created_at DESC",
              nullptr);
}

std::expected<void, AppError> delete_dev_package_row(Connection& db, std::string_view name,
                                                     std::string_view target_id) {
  auto done =
      db.execute("DELETE FROM dev_packages WHERE name = ?1 AND target_id = ?2", name, target_id);
  if (!done)
    return std::unexpected(db_error("Failed to remove dev package: {}", done.error().message));
  return {};
}

} // namespace desktop::db
