// Row access of the `projects` table (personal projects): listing by owner in card order,
// reading, inserting, editing, deleting, the manual order, claiming unowned rows, and the
// push and pull sides of personal-project sync.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"
#include "desktop/db/sqlite/sqlite.hpp"
#include "desktop/records/api_project.hpp"
#include "desktop/records/project.hpp"

namespace desktop::db {

// The 23 columns every full read selects, in the positions map_project_row reads.
inline constexpr std::string_view kProjectColumns =
    "id, name, houdini_version, description, platform, houdini_path, scene_path, hip_path, "
    "env_vars, package_ids, banner_url, organization_slug, sync_status, remote_id, last_used, "
    "created_at, updated_at, include_default_package, env_var_methods, disabled_package_ids, "
    "splash_url, sort_order, disabled_env_vars";

struct ProjectSelectionColumns {
  std::string env_vars;
  std::string env_var_methods;
  std::string package_ids;
  std::string disabled_package_ids;
  std::string disabled_env_vars;
};

ProjectSelectionColumns encode_project_selection_columns(const Project& project);
std::expected<std::vector<std::string>, AppError>
parse_string_list_column(std::string_view text, std::string_view column,
                         std::string_view project_id);
std::expected<EnvVars, AppError> parse_env_vars_column(std::string_view text,
                                                       std::string_view project_id);
std::expected<EnvVarMethods, AppError> parse_env_var_methods_column(std::string_view text,
                                                                    std::string_view project_id);
// Exactly "synced", "local" or "modified".
std::expected<SyncStatus, AppError> parse_sync_status(std::string_view text);
std::expected<base::time::TimePoint, AppError> parse_project_timestamp(std::string_view text,
                                                                       std::string_view column,
                                                                       std::string_view project_id);

// One row of a select of kProjectColumns; a value that cannot be converted is a conversion
// error of that column.
sqlite::Result<Project> map_project_row(const sqlite::Statement& row);

std::expected<std::vector<Project>, AppError>
list_projects_for_user(Connection& db, const std::optional<std::string>& user_id);
std::expected<Project, AppError> get_project_by_id(Connection& db, std::string_view id);
std::expected<std::optional<std::string>, AppError> project_owner(Connection& db,
                                                                  std::string_view id);
std::expected<void, AppError> insert_project(Connection& db, const Project& project,
                                             const std::optional<std::string>& user_id);
std::expected<void, AppError> write_project_columns(Connection& db, const Project& project);
std::expected<Project, AppError> apply_project_update_row(Connection& db,
                                                          const UpdateProjectRequest& request);
std::expected<void, AppError> delete_project_row(Connection& db, std::string_view id);

std::expected<std::optional<std::int32_t>, AppError> min_project_sort_order(Connection& db);
std::expected<void, AppError> write_project_order(Connection& db,
                                                  const std::vector<std::string>& ids);
std::expected<void, AppError> seed_project_sort_order(Connection& db);
std::expected<std::int64_t, AppError> db_claim_unowned_projects(Connection& db,
                                                                std::string_view user_id);
std::expected<std::vector<Project>, AppError> list_unpushed_projects(Connection& db,
                                                                     std::string_view user_id);
// The ids among `remote_ids` that no row references, once each, in order of first appearance.
std::expected<std::vector<std::string>, AppError>
count_remote_references(Connection& db, const std::vector<std::string>& remote_ids);
std::expected<void, AppError> merge_pulled_project(Connection& db, const ApiProject& pulled,
                                                   std::string_view user_id);

} // namespace desktop::db
