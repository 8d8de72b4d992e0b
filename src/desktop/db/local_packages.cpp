#include "desktop/db/local_packages.hpp"

#include "desktop/db/package_link_rows.hpp"

namespace desktop::db {
namespace {

constexpr PackageLinkTable kLocalPackages{
    "local_packages",
    "Failed to add local package",
    "Failed to query local packages",
    "Failed to read local packages",
    "Failed to deserialize local package row",
    "Failed to remove local package",
};

} // namespace

std::expected<LocalPackage, AppError> insert_local_package(Connection& db, std::string_view name,
                                                           std::string_view target_id,
                                                           std::string_view path) {
  return insert_package_link<LocalPackage>(db, kLocalPackages, name, target_id, path);
}

std::expected<std::vector<LocalPackage>, AppError>
query_local_packages_for_target(Connection& db, std::string_view target_id) {
  return query_package_links<LocalPackage>(
      db, kLocalPackages, "WHERE target_id = ?1 ORDER BY created_at DESC", target_id);
}

std::expected<void, AppError> delete_local_package_row(Connection& db, std::string_view name,
                                                       std::string_view target_id) {
  return delete_package_link(db, kLocalPackages, name, target_id);
}

} // namespace desktop::db
