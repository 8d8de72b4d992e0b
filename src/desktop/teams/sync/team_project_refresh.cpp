#include "desktop/teams/sync/team_project_refresh.hpp"

#include <fmt/format.h>

#include "base/codec/value.hpp"
#include "base/log/log.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/api/path_segment.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/db/sync_cache.hpp"
#include "desktop/db/team_drafts.hpp"
#include "desktop/records/labelled_errors.hpp"

namespace desktop::teams::sync {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sync";

template <class T> void replace_if_set(T& field, std::optional<T>& value) {
  if (value)
    field = std::move(*value);
}

template <class T> void replace_if_set(std::optional<T>& field, std::optional<T>& value) {
  if (value)
    field = std::move(*value);
}

// Brings the row up to the service's version; a current row costs the version list only.
std::expected<void, AppError> refresh_cached_row(const api::ApiClient& api,
                                                 std::string_view project_id,
                                                 std::string_view org_slug) {
  auto versions = api::fetch_project_versions(api, org_slug);
  if (!versions)
    return std::unexpected(std::move(versions.error()));
  auto entry = std::find_if(versions->versions.begin(), versions->versions.end(),
                            [&](const ProjectVersionInfo& info) { return info.id == project_id; });
  if (entry == versions->versions.end())
    return std::unexpected(
        AppError{ErrorCode::ApiError,
                 fmt::format("Team project {} is not in {}'s server-side project list", project_id,
                             org_slug),
                 404});
  std::optional<std::int32_t> cached;
  {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    cached = db::cached_shared_project_version(*db, project_id);
  }
  if (cached && *cached == entry->version)
    return {};
  auto projects = api::fetch_team_projects(api, api::org_team_projects_path(org_slug));
  if (!projects)
    return std::unexpected(std::move(projects.error()));
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::upsert_cache(*db, projects->projects, org_slug);
}

} // namespace

std::expected<Project, AppError> project_from_cached_row(const SharedProjectCache& row,
                                                         std::string_view org_slug) {
  if (!row.houdini_version)
    return std::unexpected(records::shared_project_without_houdini_version());
  Project project;
  project.id = row.id;
  project.name = row.name;
  project.description = row.description;
  project.houdini_version = *row.houdini_version;
  project.platform = row.platform;
  project.houdini_path = row.houdini_path;
  project.scene_path = row.scene_path;
  project.hip_path = row.hip_path;
  project.env_vars = row.env_vars;
  project.env_var_methods = row.env_var_methods;
  project.package_ids = row.package_ids;
  project.disabled_package_ids = row.disabled_package_ids;
  project.disabled_env_vars = row.disabled_env_vars;
  project.banner_url = row.banner_url;
  project.splash_url = row.splash_url;
  project.organization_slug = std::string(org_slug);
  project.include_default_package = row.include_default_package;
  project.sync_status = SyncStatus::Synced;
  project.last_used = project.created_at = project.updated_at = base::time::clock().now();
  return project;
}

void apply_draft_overlay(Project& project, TeamProjectDraftOverlay overlay) {
  replace_if_set(project.name, overlay.name);
  replace_if_set(project.description, overlay.description);
  replace_if_set(project.houdini_version, overlay.houdini_version);
  replace_if_set(project.package_ids, overlay.package_ids);
  replace_if_set(project.disabled_package_ids, overlay.disabled_package_ids);
  replace_if_set(project.disabled_env_vars, overlay.disabled_env_vars);
  replace_if_set(project.banner_url, overlay.banner_url);
  replace_if_set(project.splash_url, overlay.splash_url);
  replace_if_set(project.env_vars, overlay.env_vars);
  replace_if_set(project.env_var_methods, overlay.env_var_methods);
  replace_if_set(project.include_default_package, overlay.include_default_package);
}

std::expected<Project, AppError> resolve_shared_project_with_draft(std::string_view project_id,
                                                                   std::string_view org_slug) {
  std::expected<Project, AppError> project = [&]() -> std::expected<Project, AppError> {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    auto row = db::get_cached_shared_project(*db, project_id);
    if (!row)
      return std::unexpected(std::move(row.error()));
    return project_from_cached_row(*row, org_slug);
  }();
  if (!project)
    return project;

  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto draft = db::get_team_project_draft(*db, project_id);
  if (!draft) {
    base::log::warn(kTarget, "Pre-action draft lookup failed for {}: {}", project_id,
                    draft.error().message);
    return project;
  }
  if (!*draft)
    return project;
  auto overlay = base::codec::read_value<TeamProjectDraftOverlay>((*draft)->data);
  if (!overlay) {
    base::log::warn(kTarget, "Draft overlay parse failed for {}: {}", project_id,
                    overlay.error().message());
    return project;
  }
  base::log::info(kTarget, "Applying unpublished draft overlay to team project {}", project_id);
  apply_draft_overlay(*project, std::move(*overlay));
  return project;
}

std::expected<Project, AppError> refresh_team_project_for_action(const api::ApiClient& api,
                                                                 std::string_view project_id,
                                                                 std::string_view org_slug) {
  if (auto segment = api::path_segment(org_slug, "Organization slug"); !segment)
    return std::unexpected(std::move(segment.error()));
  if (auto refreshed = refresh_cached_row(api, project_id, org_slug); !refreshed)
    return std::unexpected(std::move(refreshed.error()));
  return resolve_shared_project_with_draft(project_id, org_slug);
}

} // namespace desktop::teams::sync
