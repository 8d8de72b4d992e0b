#include "desktop/commands/houdini/editions.hpp"

namespace desktop::commands {

std::expected<std::map<std::string, db::HoudiniEdition>, AppError>
list_project_houdini_editions(const CommandContext&) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::list_launch_editions(*db);
}

} // namespace desktop::commands
