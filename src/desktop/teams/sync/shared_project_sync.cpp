#include "desktop/teams/sync/shared_project_sync.hpp"

#include "desktop/api/cloud_reads.hpp"
#include "desktop/api/path_segment.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"

namespace desktop::teams::sync {

std::expected<SyncResult, AppError> sync_shared_projects(const api::ApiClient& api,
                                                         std::string_view org_slug) {
  if (auto segment = api::path_segment(org_slug, "Organization slug"); !segment)
    return std::unexpected(std::move(segment.error()));
  auto fetched = api::fetch_team_projects(api, api::org_team_projects_path(org_slug));
  if (!fetched)
    return std::unexpected(std::move(fetched.error()));
  const std::vector<TeamProject>& projects = fetched->projects;

  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  SyncResult result;
  for (const auto& project : projects) {
    const auto cached = db::cached_shared_project_version(*db, project.id);
    if (!cached || *cached != project.version)
      result.updated_ids.push_back(project.id);
  }
  if (auto written = db::upsert_cache(*db, projects, org_slug); !written)
    return std::unexpected(std::move(written.error()));
  if (!projects.empty()) {
    std::vector<std::string> keep;
    keep.reserve(projects.size());
    for (const auto& project : projects)
      keep.push_back(project.id);
    if (auto removed = db::delete_stale_cached_projects(*db, org_slug, keep); !removed)
      return std::unexpected(std::move(removed.error()));
  }
  auto listed = db::list_cached_projects_for_org(*db, org_slug);
  if (!listed)
    return std::unexpected(std::move(listed.error()));
  result.projects = std::move(*listed);
  return result;
}

} // namespace desktop::teams::sync
