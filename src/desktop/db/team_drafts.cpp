#include "desktop/db/team_drafts.hpp"

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/error.hpp"

namespace desktop::db {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::db::team_drafts";
// Whole statements, so that each reads as it runs and none is assembled at run time.
constexpr std::string_view kSelectOne =
    "SELECT project_id, org_slug, team_slug, data, updated_at FROM team_project_drafts "
    "WHERE project_id = ?1";
constexpr std::string_view kSelectAll =
    "SELECT project_id, org_slug, team_slug, data, updated_at FROM team_project_drafts "
    "ORDER BY updated_at DESC";

sqlite::Result<RawDraftRow> read_raw(const sqlite::Statement& stmt) {
  RawDraftRow row;
  std::string* fields[] = {&row.project_id, &row.org_slug, &row.team_slug, &row.data,
                           &row.updated_at};
  for (int i = 0; i < 5; ++i) {
    auto text = stmt.text(i);
    if (!text)
      return std::unexpected(text.error());
    *fields[i] = std::move(*text);
  }
  return row;
}

} // namespace

std::expected<TeamProjectDraft, AppError> map_team_project_draft_row(RawDraftRow row) {
  auto data = base::codec::read_json<nlohmann::json>(row.data);
  if (!data)
    return std::unexpected(db_error("Corrupt team-project draft '{}': data is not valid JSON ({})",
                                    row.project_id, data.error().message()));
  return TeamProjectDraft{std::move(row.project_id), std::move(row.org_slug),
                          std::move(row.team_slug), std::move(*data), std::move(row.updated_at)};
}

std::expected<TeamProjectDraft, AppError>
upsert_team_project_draft(Connection& db, std::string_view project_id, std::string_view org_slug,
                          std::string_view team_slug, const nlohmann::json& data) {
  std::string text = base::codec::write_compact(data);
  std::string updated_at = base::time::now_rfc3339();
  auto done = db.execute(
      "INSERT INTO team_project_drafts (project_id, org_slug, team_slug, data, updated_at) VALUES "
      "(?1, ?2, ?3, ?4, ?5) ON CONFLICT(project_id) DO UPDATE SET org_slug = excluded.org_slug, "
      "team_slug = excluded.team_slug, data = excluded.data, updated_at = excluded.updated_at",
      project_id, org_slug, team_slug, text, updated_at);
  if (!done)
    return std::unexpected(db_error("Upsert draft: {}", done.error().message));
  return TeamProjectDraft{std::string(project_id), std::string(org_slug), std::string(team_slug),
                          data, updated_at};
}

std::expected<std::optional<TeamProjectDraft>, AppError>
get_team_project_draft(Connection& db, std::string_view project_id) {
  auto fail = [](const sqlite::Error& e) {
    return std::unexpected(db_error("Read draft: {}", e.message));
  };
  auto row = db.query_first(kSelectOne, project_id);
  if (!row)
    return fail(row.error());
  if (!*row)
    return std::optional<TeamProjectDraft>();
  auto raw = read_raw(**row);
  if (!raw)
    return fail(raw.error());
  auto draft = map_team_project_draft_row(std::move(*raw));
  if (!draft)
    return std::unexpected(draft.error());
  return std::optional<TeamProjectDraft>(std::move(*draft));
}

std::expected<std::vector<TeamProjectDraft>, AppError> list_team_project_drafts(Connection& db) {
  auto stmt = db.prepare(kSelectAll);
  if (!stmt)
    return std::unexpected(db_error("Prepare draft list: {}", stmt.error().message));
  std::vector<RawDraftRow> raws;
  for (;;) {
    auto row = stmt->step();
    if (!row)
      return std::unexpected(db_error("Read draft rows: {}", row.error().message));
    if (!*row)
      break;
    auto raw = read_raw(*stmt);
    if (!raw)
      return std::unexpected(db_error("Read draft rows: {}", raw.error().message));
    raws.push_back(std::move(*raw));
  }
  std::vector<TeamProjectDraft> drafts;
  drafts.reserve(raws.size());
  for (auto& raw : raws) {
    auto draft = map_team_project_draft_row(std::move(raw));
    if (!draft) {
      // One draft written badly by another tool must not hide every other draft.
      base::log::warn(kTarget, "{}; left out of the draft list", draft.error().message);
      continue;
    }
    drafts.push_back(std::move(*draft));
  }
  return drafts;
}

std::expected<void, AppError> delete_team_project_draft(Connection& db,
                                                        std::string_view project_id) {
  auto done = db.execute("DELETE FROM team_project_drafts WHERE project_id = ?1", project_id);
  if (!done)
    return std::unexpected(db_error("Delete draft: {}", done.error().message));
  return {};
}

} // namespace desktop::db
