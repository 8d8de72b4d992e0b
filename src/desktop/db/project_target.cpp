#include "desktop/db/project_target.hpp"

#include "desktop/db/error.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/sync_cache.hpp"

namespace desktop::db {

std::expected<ProjectTarget, AppError> project_target(Connection& db, std::string_view project_id) {
  if (auto personal = get_project_by_id(db, project_id); personal)
    return ProjectTarget{std::move(*personal)};
  auto team = find_cached_shared_project(db, project_id);
  if (!team)
    return std::unexpected(std::move(team.error()));
  // An id in neither table is named, so the caller sees which project is unknown; whether it
  // was meant as a personal or a team project cannot be told.
  if (!*team)
    return std::unexpected(db_error("Project not found: {}", project_id));
  return ProjectTarget{std::move(**team)};
}

std::expected<ProjectTarget, AppError> load_project_target(std::string_view project_id) {
  auto db = open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return project_target(*db, project_id);
}

} // namespace desktop::db
