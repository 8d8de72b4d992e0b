#include "desktop/db/project_target.hpp"

#include "desktop/db/projects.hpp"
#include "desktop/db/sync_cache.hpp"

namespace desktop::db {

std::expected<ProjectTarget, AppError> project_target(Connection& db, std::string_view project_id) {
  if (auto personal = get_project_by_id(db, project_id); personal)
    return ProjectTarget{std::move(*personal)};
  auto team = get_cached_shared_project(db, project_id);
  if (!team)
    return std::unexpected(team.error());
  return ProjectTarget{std::move(*team)};
}

std::expected<ProjectTarget, AppError> load_project_target(std::string_view project_id) {
  auto db = open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return project_target(*db, project_id);
}

} // namespace desktop::db
