#include "desktop/teams/cache_mirror.hpp"

#include "base/log/log.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"

namespace desktop::teams {
namespace {
constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::teams";
}

void fill_team_project_team_fields(TeamProject& project, std::string_view team_slug,
                                   std::string_view team_name) {
  if (!project.team_slug)
    project.team_slug = std::string(team_slug);
  if (!project.team_name)
    project.team_name = std::string(team_name);
}

void mirror_team_projects_to_cache(const std::vector<TeamProject>& projects,
                                   std::string_view org_slug, std::string_view label) {
  if (projects.empty())
    return;
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kTarget, "{}: shared_project_cache mirror skipped (db open): {}", label,
                    db.error().message);
    return;
  }
  if (auto written = db::upsert_cache(*db, projects, org_slug); !written)
    base::log::warn(kTarget, "{}: shared_project_cache mirror failed: {}", label,
                    written.error().message);
}

} // namespace desktop::teams
