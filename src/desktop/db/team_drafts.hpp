// Drafts of team projects: unpublished local edits, one per team project, whose payload is
// opaque JSON at this layer.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"
#include "desktop/records/team_draft.hpp"

namespace desktop::db {

struct RawDraftRow {
  std::string project_id;
  std::string org_slug;
  std::string team_slug;
  std::string data;
  std::string updated_at;
};

std::expected<TeamProjectDraft, AppError>
upsert_team_project_draft(Connection& db, std::string_view project_id, std::string_view org_slug,
                          std::string_view team_slug, const nlohmann::json& data);
std::expected<std::optional<TeamProjectDraft>, AppError>
get_team_project_draft(Connection& db, std::string_view project_id);
// Newest first. A draft whose data is not JSON is left out with a warning.
std::expected<std::vector<TeamProjectDraft>, AppError> list_team_project_drafts(Connection& db);
std::expected<void, AppError> delete_team_project_draft(Connection& db,
                                                        std::string_view project_id);
std::expected<TeamProjectDraft, AppError> map_team_project_draft_row(RawDraftRow row);

} // namespace desktop::db
