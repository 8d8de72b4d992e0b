#include "desktop/commands/creator/package_links.hpp"

#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"

namespace desktop::commands {

std::expected<std::vector<DevPackage>, AppError> list_dev_packages(const CommandContext&,
                                                                   std::string target_id) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::query_dev_packages_for_target(*db, target_id);
}

std::expected<std::vector<DevPackage>, AppError> list_all_dev_packages(const CommandContext&) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::query_all_dev_packages(*db);
}

std::expected<std::vector<LocalPackage>, AppError> list_local_packages(const CommandContext&,
                                                                       std::string target_id) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::query_local_packages_for_target(*db, target_id);
}

} // namespace desktop::commands
