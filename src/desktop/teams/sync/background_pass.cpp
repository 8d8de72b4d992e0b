#include "desktop/teams/sync/background_pass.hpp"

#include <map>
#include <optional>

#include "base/log/log.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"

namespace desktop::teams::sync {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sync";

// What decides which packages a project installs.
struct PackageSelection {
  std::vector<std::string> package_ids;
  std::vector<std::string> disabled_package_ids;
  bool include_default_package = true;

  bool operator==(const PackageSelection&) const = default;
};

PackageSelection selection_of(const TeamProject& project) {
  return {project.package_ids.value_or(std::vector<std::string>{}), project.disabled_package_ids,
          project.include_default_package.value_or(true)};
}

std::optional<db::Connection> open_db_for_background_sync(std::string_view context) {
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kTarget, "Background sync: DB open failed [{}]: {}", context,
                    db.error().message);
    return std::nullopt;
  }
  return std::move(*db);
}

} // namespace

PassOutcome run_background_pass(const api::ApiClient& api, std::string_view org_slug,
                                const SyncEventSink& events) {
  PassOutcome outcome;
  auto versions = api::fetch_project_versions(api, org_slug);
  if (!versions) {
    base::log::warn(kTarget, "Background sync: failed to fetch versions: {}",
                    versions.error().message);
    return outcome;
  }

  std::vector<std::string> changed;
  // The package selection of each changed project that was already cached, read before the
  // write so that a change made by someone else can be told apart from a new project.
  std::map<std::string, PackageSelection, std::less<>> before;
  {
    auto db = open_db_for_background_sync("compare versions");
    if (!db)
      return outcome;
    changed = db::changed_team_projects(*db, versions->versions);
    for (const auto& id : changed) {
      if (auto row = db::get_cached_shared_project(*db, id))
        before[id] = {row->package_ids, row->disabled_package_ids, row->include_default_package};
    }
  }
  if (changed.empty())
    return outcome;

  auto projects = api::fetch_team_projects(api, api::org_team_projects_path(org_slug));
  if (!projects) {
    base::log::warn(kTarget, "Background sync: failed to fetch projects: {}",
                    projects.error().message);
    return outcome;
  }
  {
    auto db = open_db_for_background_sync("upsert cache");
    if (!db)
      return outcome;
    if (auto written = db::upsert_cache(*db, projects->projects, org_slug); !written) {
      base::log::warn(kTarget, "Background sync: cache upsert failed: {}", written.error().message);
      return outcome;
    }
  }
  outcome.cached = true;
  outcome.changed = changed;

  if (events.updated)
    events.updated(SharedProjectUpdatedEvent{changed, std::string(org_slug)});
  base::log::info(kTarget, "Background sync: {} projects updated for org '{}'", changed.size(),
                  org_slug);
  for (const auto& id : changed) {
    const auto old = before.find(id);
    if (old == before.end())
      continue;
    const auto fetched = std::find_if(projects->projects.begin(), projects->projects.end(),
                                      [&](const TeamProject& p) { return p.id == id; });
    if (fetched == projects->projects.end() || selection_of(*fetched) == old->second)
      continue;
    if (events.progress)
      events.progress(PackageSyncProgressEvent{id, std::string(kPackagesChangedStatus),
                                               std::string(kPackagesChangedMessage)});
  }
  return outcome;
}

} // namespace desktop::teams::sync
