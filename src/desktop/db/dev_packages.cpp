#include "desktop/db/dev_packages.hpp"

#include "desktop/db/package_link_rows.hpp"

namespace desktop::db {
namespace {

constexpr PackageLinkTable kDevPackages{
    "dev_packages",
    "Failed to add dev package",
    "Failed to query dev packages",
    "Failed to read dev packages",
    "Failed to deserialize dev package row",
    "Failed to remove dev package",
};

} // namespace

std::expected<DevPackage, AppError> insert_dev_package(Connection& db, std::string_view name,
                                                       std::string_view target_id,
                                                       std::string_view path) {
  return insert_package_link<DevPackage>(db, kDevPackages, name, target_id, path);
}

std::expected<std::vector<DevPackage>, AppError>
query_dev_packages_for_target(Connection& db, std::string_view target_id) {
  return query_package_links<DevPackage>(
      db, kDevPackages, "WHERE target_id = ?1 ORDER BY created_at DESC", target_id);
}

std::expected<std::vector<DevPackage>, AppError> query_all_dev_packages(Connection& db) {
  return query_package_links<DevPackage>(db, kDevPackages, "ORDER BY target_id, created_at DESC");
}

std::expected<void, AppError> delete_dev_package_row(Connection& db, std::string_view name,
                                                     std::string_view target_id) {
  return delete_package_link(db, kDevPackages, name, target_id);
}

} // namespace desktop::db
