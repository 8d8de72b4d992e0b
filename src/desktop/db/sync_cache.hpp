// The shared-project cache: team projects as last synced from the cloud service, one row per
// project, beside what only this machine knows (last launch here, package readiness).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"
#include "desktop/db/sqlite/sqlite.hpp"
#include "desktop/records/sync.hpp"
#include "desktop/records/team_project.hpp"

namespace desktop::db {

// Writes one organization's team projects. A row keeps its `last_used`, and its package state
// while the version is unchanged; everything else comes from the record.
std::expected<void, AppError> upsert_cache(Connection& db, const std::vector<TeamProject>& projects,
                                           std::string_view organization_slug);
// Removes the rows of `organization_slug` whose id is not in `keep_ids`; rows of other
// organizations stay. An empty list removes all of that organization's rows.
std::expected<void, AppError>
delete_stale_cached_projects(Connection& db, std::string_view organization_slug,
                             const std::vector<std::string>& keep_ids);
std::expected<void, AppError> set_cached_packages_synced(Connection& db,
                                                         std::string_view project_id, bool synced,
                                                         std::optional<std::string> error);
// sort_order = position for each id, all or nothing.
std::expected<void, AppError> write_cached_project_order(Connection& db,
                                                         const std::vector<std::string>& ids);
// A launch of the project on this machine.
std::expected<void, AppError> touch_cached_project(Connection& db, std::string_view project_id);
std::expected<SharedProjectCache, AppError> get_cached_shared_project(Connection& db,
                                                                      std::string_view project_id);
// The same, with a project that is not cached as none rather than as a failure.
std::expected<std::optional<SharedProjectCache>, AppError>
find_cached_shared_project(Connection& db, std::string_view project_id);
// Ordered rows first (ascending), then the rest; ties by name. Unreadable rows are left out.
std::expected<std::vector<SharedProjectCache>, AppError>
list_cached_projects_for_org(Connection& db, std::string_view organization_slug);
// None when not cached or unreadable (logged).
std::optional<std::int32_t> cached_shared_project_version(Connection& db,
                                                          std::string_view project_id);
// The ids whose cached version is missing or differs, in input order.
std::vector<std::string> changed_team_projects(Connection& db,
                                               const std::vector<ProjectVersionInfo>& versions);
sqlite::Result<SharedProjectCache> map_shared_project_cache_row(const sqlite::Statement& row);

} // namespace desktop::db
