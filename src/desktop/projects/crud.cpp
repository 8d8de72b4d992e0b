#include "desktop/projects/crud.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/time/rfc3339.hpp"
#include "base/uuid/uuid.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/claude/project_marketplace.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/tombstones.hpp"
#include "desktop/packages/package_spec.hpp"
#include "desktop/projects/remote_deletes.hpp"
#include "platform/host.hpp"

namespace desktop::projects {
namespace {

// The row is written whatever the tray does: a failure here is only logged, so that the
// caller does not retry a change that already happened.
void rebuild_tray(const TrayRebuild& tray) {
  if (!tray)
    return;
  if (auto rebuilt = tray(); !rebuilt)
    base::log::warn(kCrudTarget, "Tray menu rebuild after a project change failed: {}",
                    rebuilt.error().message);
}

// The service refuses a project without a Houdini version, so one stored here would wait to sync
// for good; the window's form asks for it in the same words.
std::expected<void, AppError> validate_houdini_version(std::string_view version) {
  if (!base::text::trim_whitespace(version).empty())
    return {};
  return std::unexpected(AppError{ErrorCode::ValidationError, "Houdini version is required",
                                  std::nullopt, std::nullopt});
}

Platform host_platform() {
  auto parsed = parse_project_platform(platform::host().platform_name);
  return parsed ? *parsed : Platform::Linux;
}

} // namespace

std::expected<void, AppError>
validate_package_ids_have_creator(const std::vector<std::string>& ids) {
  for (const auto& id : ids) {
    if (packages::split_package_id(id).name.find('/') == std::string_view::npos) {
      return std::unexpected(
          AppError{ErrorCode::ValidationError,
                   fmt::format("Package '{}' is missing its creator prefix. Expected format: "
                               "creator/package-name[@version].",
                               id),
                   std::nullopt, std::nullopt});
    }
  }
  return {};
}

std::expected<std::vector<Project>, AppError> get_projects() {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  const auto user_id = api::current_user_id();
  if (user_id) {
    if (auto claimed = db::db_claim_unowned_projects(*db, *user_id); !claimed)
      return std::unexpected(std::move(claimed.error()));
  }
  if (auto seeded = db::seed_project_sort_order(*db); !seeded)
    return std::unexpected(std::move(seeded.error()));
  return db::list_projects_for_user(*db, user_id);
}

std::expected<Project, AppError> create_project(const CreateProjectRequest& request,
                                                const TrayRebuild& tray) {
  const auto now = base::time::clock().now();
  if (auto valid = validate_houdini_version(request.houdini_version); !valid)
    return std::unexpected(std::move(valid.error()));
  if (request.package_ids) {
    if (auto valid = validate_package_ids_have_creator(*request.package_ids); !valid)
      return std::unexpected(std::move(valid.error()));
  }
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto min_order = db::min_project_sort_order(*db);
  if (!min_order)
    return std::unexpected(std::move(min_order.error()));

  Project project;
  project.id = base::new_uuid_v4();
  project.name = request.name;
  project.description = request.description;
  project.houdini_version = request.houdini_version;
  project.platform = request.platform.value_or(host_platform());
  project.houdini_path = request.houdini_path;
  project.scene_path = request.scene_path;
  project.hip_path = request.hip_path;
  project.env_vars = request.env_vars.value_or(EnvVars{});
  project.env_var_methods = request.env_var_methods.value_or(EnvVarMethods{});
  project.package_ids = request.package_ids.value_or(std::vector<std::string>{});
  project.disabled_package_ids = request.disabled_package_ids.value_or(std::vector<std::string>{});
  project.disabled_env_vars = request.disabled_env_vars.value_or(std::vector<std::string>{});
  project.banner_url = request.banner_url;
  project.splash_url = request.splash_url;
  project.organization_slug = request.organization_slug;
  project.include_default_package = request.include_default_package.value_or(true);
  project.sync_status = SyncStatus::Local;
  project.sort_order = *min_order ? **min_order - 1 : -1;
  project.last_used = now;
  project.created_at = now;
  project.updated_at = now;

  if (auto inserted = db::insert_project(*db, project, api::current_user_id()); !inserted)
    return std::unexpected(std::move(inserted.error()));
  rebuild_tray(tray);
  return project;
}

std::expected<Project, AppError> update_project(const UpdateProjectRequest& request,
                                                const TrayRebuild& tray) {
  if (request.houdini_version) {
    if (auto valid = validate_houdini_version(*request.houdini_version); !valid)
      return std::unexpected(std::move(valid.error()));
  }
  if (request.package_ids) {
    if (auto valid = validate_package_ids_have_creator(*request.package_ids); !valid)
      return std::unexpected(std::move(valid.error()));
  }
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto updated = db::apply_project_update_row(*db, request);
  if (!updated)
    return updated;
  rebuild_tray(tray);
  return updated;
}

std::expected<void, AppError> reorder_projects(const std::vector<std::string>& ordered_ids,
                                               const TrayRebuild& tray) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  if (auto written = db::write_project_order(*db, ordered_ids); !written)
    return written;
  rebuild_tray(tray);
  return {};
}

std::expected<void, AppError> delete_project(const api::ApiClient& api, std::string_view id,
                                             const TrayRebuild& tray) {
  std::optional<std::string> remote_id;
  {
    auto db = db::open_db();
    if (!db)
      return std::unexpected(std::move(db.error()));
    if (auto project = db::get_project_by_id(*db, id)) {
      const auto name = desktop::claude::find_owned_marketplace(
          project->organization_slug.value_or("personal"), project->name, project->id);
      if (auto removed = name ? desktop::claude::remove_project_marketplace(*name)
                              : std::expected<void, AppError>{};
          !removed)
        base::log::warn(kCrudTarget,
                        "Failed to remove Claude marketplace for deleted project "
                        "'{}': {}",
                        project->name, removed.error().message);
      remote_id = project->remote_id;
    }
    auto owner = db::project_owner(*db, id);
    if (!owner)
      return std::unexpected(std::move(owner.error()));
    if (!*owner)
      *owner = api::current_user_id();
    if (remote_id) {
      if (*owner) {
        if (auto recorded = db::record_remote_delete_tombstone(*db, *remote_id, **owner); !recorded)
          return recorded;
      } else {
        base::log::warn(kCrudTarget, "Project {} has no owner — server-side delete not queued", id);
      }
    }
    if (auto deleted = db::delete_project_row(*db, id); !deleted)
      return deleted;
  }
  rebuild_tray(tray);

  if (!remote_id)
    return {};
  if (auto deleted = delete_remote_project(api, *remote_id); !deleted) {
    base::log::warn(kCrudTarget, "Server-side delete of project {} failed, queued for retry: {}",
                    id, deleted.error().message);
    return {};
  }
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  return db::clear_remote_delete_tombstone(*db, *remote_id);
}

} // namespace desktop::projects
