#include "desktop/commands/houdini/editions.hpp"

namespace desktop::commands::houdini {

std::expected<Unit, AppError> set_project_houdini_edition(const context::CommandContext&,
                                                          std::string project_id,
                                                          db::HoudiniEdition edition) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto stored = db::store_launch_edition(*db, project_id, edition); !stored)
    return std::unexpected(std::move(stored.error()));
  return Unit{};
}

std::expected<std::map<std::string, db::HoudiniEdition>, AppError>
list_project_houdini_editions(const context::CommandContext&) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::list_launch_editions(*db);
}

} // namespace desktop::commands::houdini
