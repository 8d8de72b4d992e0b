#include "desktop/commands/teams/team_project_drafts.hpp"

#include "desktop/db/team_drafts.hpp"

namespace desktop::commands {

std::expected<std::vector<TeamProjectDraft>, AppError>
team_project_draft_list(const context::CommandContext&) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::list_team_project_drafts(*db);
}

std::expected<TeamProjectDraft, AppError>
team_project_draft_save(const context::CommandContext&, std::string project_id,
                        std::string org_slug, std::string team_slug, nlohmann::json data) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::upsert_team_project_draft(*db, project_id, org_slug, team_slug, data);
}

std::expected<Unit, AppError> team_project_draft_delete(const context::CommandContext&,
                                                        std::string project_id) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto deleted = db::delete_team_project_draft(*db, project_id); !deleted)
    return std::unexpected(std::move(deleted.error()));
  return Unit{};
}

} // namespace desktop::commands
