#include "desktop/db/projects.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "base/log/log.hpp"
#include "base/uuid/uuid.hpp"
#include "desktop/db/error.hpp"
#include "desktop/db/json_columns.hpp"
#include "desktop/db/launch_editions.hpp"

namespace desktop::db {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::db::projects";

using base::time::TimePoint;
using sqlite::Error;
using sqlite::StorageClass;

std::string stamp(TimePoint at) {
  return base::time::format_rfc3339(at);
}

TimePoint now() {
  return base::time::clock().now();
}

// A conversion failure of a text column, as the row readers report it.
Error text_conversion(int index, const AppError& error) {
  return Error::conversion(index, StorageClass::Text, error.message);
}

std::string select_projects(std::string_view tail) {
  return fmt::format("SELECT {} FROM projects{}", kProjectColumns, tail);
}

// Binds the 23 fields in kProjectColumns order to ?1..?23.
sqlite::Result<void> bind_project(sqlite::Statement& stmt, const Project& p,
                                  const ProjectSelectionColumns& json) {
  return stmt.bind_all(
      p.id, p.name, p.houdini_version, p.description, platform_column(p.platform), p.houdini_path,
      p.scene_path, p.hip_path, json.env_vars, json.package_ids, p.banner_url, p.organization_slug,
      std::string(sync_status_name(p.sync_status)), p.remote_id, stamp(p.last_used),
      stamp(p.created_at), stamp(p.updated_at), p.include_default_package, json.env_var_methods,
      json.disabled_package_ids, p.splash_url,
      p.sort_order.transform([](auto v) { return std::int64_t{v}; }), json.disabled_env_vars);
}

// `expected_rows` is a hint: the vector is made that large at once instead of growing.
std::expected<std::vector<Project>, AppError> collect(sqlite::Statement& stmt,
                                                      std::string_view query_message,
                                                      std::string_view map_message,
                                                      std::size_t expected_rows = 0) {
  std::vector<Project> projects;
  projects.reserve(expected_rows);
  for (;;) {
    auto more = stmt.step();
    if (!more)
      return std::unexpected(db_error("{}: {}", query_message, more.error().message));
    if (!*more)
      return projects;
    auto project = map_project_row(stmt);
    if (!project)
      return std::unexpected(db_error("{}: {}", map_message, project.error().message));
    projects.push_back(std::move(*project));
  }
}

// The id on the first row of a lookup, or none; a lookup that fails sets `failure`.
template <typename... Args>
std::optional<std::string> lookup_id(Connection& db, std::string_view sql,
                                     std::optional<std::string>* failure, const Args&... args) {
  auto row = db.query_first(sql, args...);
  if (!row) {
    *failure = row.error().message;
    return std::nullopt;
  }
  if (!*row)
    return std::nullopt;
  auto id = (*row)->text(0);
  if (!id) {
    *failure = id.error().message;
    return std::nullopt;
  }
  return *id;
}

} // namespace

ProjectSelectionColumns encode_project_selection_columns(const Project& project) {
  return {to_json_column(project.env_vars), to_json_column(project.env_var_methods),
          to_json_column(project.package_ids), to_json_column(project.disabled_package_ids),
          to_json_column(project.disabled_env_vars)};
}

std::expected<std::vector<std::string>, AppError>
parse_string_list_column(std::string_view text, std::string_view column,
                         std::string_view project_id) {
  auto parsed = parse_string_list_json(text);
  if (!parsed)
    return std::unexpected(db_error("Corrupt {} JSON for project {}: {}", column, project_id,
                                    parsed.error().message()));
  return std::move(*parsed);
}

std::expected<EnvVars, AppError> parse_env_vars_column(std::string_view text,
                                                       std::string_view project_id) {
  auto parsed = parse_env_vars_json(text);
  if (!parsed)
    return std::unexpected(db_error("Corrupt {} JSON for project {}: {}", "env_vars", project_id,
                                    parsed.error().message()));
  return std::move(*parsed);
}

std::expected<EnvVarMethods, AppError> parse_env_var_methods_column(std::string_view text,
                                                                    std::string_view project_id) {
  auto parsed = parse_env_var_methods_json(text);
  if (!parsed)
    return std::unexpected(db_error("Corrupt {} JSON for project {}: {}", "env_var_methods",
                                    project_id, parsed.error().message()));
  return std::move(*parsed);
}

std::expected<SyncStatus, AppError> parse_sync_status(std::string_view text) {
  if (text == "synced")
    return SyncStatus::Synced;
  if (text == "local")
    return SyncStatus::Local;
  if (text == "modified")
    return SyncStatus::Modified;
  return std::unexpected(db_error("Invalid sync_status '{}'", text));
}

std::expected<TimePoint, AppError> parse_project_timestamp(std::string_view text,
                                                           std::string_view column,
                                                           std::string_view project_id) {
  auto parsed = base::time::parse_rfc3339(text);
  if (!parsed)
    return std::unexpected(db_error("Invalid {} for project {}: {}", column, project_id,
                                    "input is not a valid RFC 3339 date-time"));
  return *parsed;
}

sqlite::Result<Project> map_project_row(const sqlite::Statement& row) {
  Project p;
#define BF_TRY(var, expr)                                                                          \
  auto var = (expr);                                                                               \
  if (!var)                                                                                        \
    return std::unexpected(std::move(var).error());
#define BF_CONVERT(index, var, expr)                                                               \
  auto var = (expr);                                                                               \
  if (!var)                                                                                        \
    return std::unexpected(text_conversion(index, var.error()));

  BF_TRY(id, row.text(0));
  p.id = std::move(*id);
  BF_TRY(name, row.text(1));
  p.name = std::move(*name);
  BF_TRY(version, row.text(2));
  p.houdini_version = std::move(*version);
  BF_TRY(description, row.optional_text(3));
  p.description = std::move(*description);
  BF_TRY(platform_text, row.optional_text(4));
  if (*platform_text) {
    BF_CONVERT(4, platform, parse_project_platform(**platform_text));
    p.platform = *platform;
  }
  BF_TRY(houdini_path, row.optional_text(5));
  p.houdini_path = std::move(*houdini_path);
  BF_TRY(scene_path, row.optional_text(6));
  p.scene_path = std::move(*scene_path);
  BF_TRY(hip_path, row.optional_text(7));
  p.hip_path = std::move(*hip_path);
  BF_TRY(env_text, row.optional_text(8));
  if (*env_text) {
    BF_CONVERT(8, env, parse_env_vars_column(**env_text, p.id));
    p.env_vars = std::move(*env);
  }
  BF_TRY(packages_text, row.text(9));
  BF_CONVERT(9, packages, parse_string_list_column(*packages_text, "package_ids", p.id));
  p.package_ids = std::move(*packages);
  BF_TRY(banner, row.optional_text(10));
  p.banner_url = std::move(*banner);
  BF_TRY(org, row.optional_text(11));
  p.organization_slug = std::move(*org);
  BF_TRY(status_text, row.text(12));
  BF_CONVERT(12, status, parse_sync_status(*status_text));
  p.sync_status = *status;
  BF_TRY(remote, row.optional_text(13));
  p.remote_id = std::move(*remote);
  BF_TRY(last_used_text, row.text(14));
  BF_CONVERT(14, last_used, parse_project_timestamp(*last_used_text, "last_used", p.id));
  p.last_used = *last_used;
  BF_TRY(created_text, row.text(15));
  BF_CONVERT(15, created, parse_project_timestamp(*created_text, "created_at", p.id));
  p.created_at = *created;
  BF_TRY(updated_text, row.text(16));
  BF_CONVERT(16, updated, parse_project_timestamp(*updated_text, "updated_at", p.id));
  p.updated_at = *updated;
  BF_TRY(include, row.int64(17));
  p.include_default_package = *include != 0;
  BF_TRY(methods_text, row.text(18));
  BF_CONVERT(18, methods, parse_env_var_methods_column(*methods_text, p.id));
  p.env_var_methods = std::move(*methods);
  BF_TRY(disabled_text, row.text(19));
  BF_CONVERT(19, disabled, parse_string_list_column(*disabled_text, "disabled_package_ids", p.id));
  p.disabled_package_ids = std::move(*disabled);
  BF_TRY(splash, row.optional_text(20));
  p.splash_url = std::move(*splash);
  BF_TRY(order, row.optional_int32(21));
  p.sort_order = *order;
  BF_TRY(disabled_env_text, row.text(22));
  BF_CONVERT(22, disabled_env,
             parse_string_list_column(*disabled_env_text, "disabled_env_vars", p.id));
  p.disabled_env_vars = std::move(*disabled_env);
#undef BF_CONVERT
#undef BF_TRY
  return p;
}

std::expected<std::vector<Project>, AppError>
list_projects_for_user(Connection& db, const std::optional<std::string>& user_id) {
  auto stmt = db.prepare(select_projects(
      " WHERE user_id IS ?1 ORDER BY sort_order IS NULL, sort_order ASC, updated_at DESC"));
  if (!stmt)
    return std::unexpected(db_error("Failed to prepare query: {}", stmt.error().message));
  if (auto bound = stmt->bind(1, user_id); !bound)
    return std::unexpected(db_error("Failed to query projects: {}", bound.error().message));
  // A library of thousands of projects would otherwise be moved many times while it grows.
  std::size_t count = 0;
  if (auto counted = db.query_first("SELECT COUNT(*) FROM projects WHERE user_id IS ?1", user_id);
      counted && *counted)
    count = static_cast<std::size_t>(std::max<std::int64_t>(0, (*counted)->raw_int64(0)));
  return collect(*stmt, "Failed to query projects", "Failed to map project", count);
}

std::expected<Project, AppError> get_project_by_id(Connection& db, std::string_view id) {
  auto stmt = db.prepare(select_projects(" WHERE id = ?1"));
  if (!stmt)
    return std::unexpected(db_error("Prepare select: {}", stmt.error().message));
  if (auto bound = stmt->bind(1, id); !bound)
    return std::unexpected(db_error("Query project: {}", bound.error().message));
  auto row = stmt->step();
  if (!row)
    return std::unexpected(db_error("Query project: {}", row.error().message));
  if (!*row)
    return std::unexpected(db_error("Project not found"));
  auto project = map_project_row(*stmt);
  if (!project)
    return std::unexpected(db_error("Map project: {}", project.error().message));
  return std::move(*project);
}

std::expected<std::optional<std::string>, AppError> project_owner(Connection& db,
                                                                  std::string_view id) {
  auto fail = [](const Error& e) {
    return std::unexpected(db_error("Failed to read project owner: {}", e.message));
  };
  auto row = db.query_first("SELECT user_id FROM projects WHERE id = ?1", id);
  if (!row)
    return fail(row.error());
  if (!*row)
    return std::optional<std::string>();
  auto owner = (*row)->optional_text(0);
  if (!owner)
    return fail(owner.error());
  return std::move(*owner);
}

std::expected<void, AppError> insert_project(Connection& db, const Project& project,
                                             const std::optional<std::string>& user_id) {
  auto json = encode_project_selection_columns(project);
  auto fail = [](const Error& e) {
    return std::unexpected(db_error("Failed to insert project: {}", e.message));
  };
  auto stmt = db.prepare(fmt::format(
      "INSERT INTO projects ({}, user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
      "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24)",
      kProjectColumns));
  if (!stmt)
    return fail(stmt.error());
  if (auto bound = bind_project(*stmt, project, json); !bound)
    return fail(bound.error());
  if (auto bound = stmt->bind(24, user_id); !bound)
    return fail(bound.error());
  if (auto done = stmt->run(); !done)
    return fail(done.error());
  return {};
}

std::expected<void, AppError> write_project_columns(Connection& db, const Project& p) {
  auto json = encode_project_selection_columns(p);
  auto done = db.execute(
      "UPDATE projects SET name = ?2, description = ?3, houdini_version = ?4, platform = ?5, "
      "houdini_path = ?6, scene_path = ?7, hip_path = ?8, env_vars = ?9, env_var_methods = ?10, "
      "package_ids = ?11, disabled_package_ids = ?12, banner_url = ?13, organization_slug = ?14, "
      "sync_status = ?15, updated_at = ?16, include_default_package = ?17, remote_id = ?18, "
      "splash_url = ?19, disabled_env_vars = ?20 WHERE id = ?1",
      p.id, p.name, p.description, p.houdini_version, platform_column(p.platform), p.houdini_path,
      p.scene_path, p.hip_path, json.env_vars, json.env_var_methods, json.package_ids,
      json.disabled_package_ids, p.banner_url, p.organization_slug,
      std::string(sync_status_name(p.sync_status)), stamp(p.updated_at), p.include_default_package,
      p.remote_id, p.splash_url, json.disabled_env_vars);
  if (!done)
    return std::unexpected(db_error("Failed to write project columns: {}", done.error().message));
  return {};
}

std::expected<Project, AppError> apply_project_update_row(Connection& db,
                                                          const UpdateProjectRequest& request) {
  auto loaded = get_project_by_id(db, request.id);
  if (!loaded)
    return std::unexpected(loaded.error());
  Project p = std::move(*loaded);
  auto apply = [](auto& field, const auto& change) {
    if (change)
      field = *change;
  };
  apply(p.name, request.name);
  apply(p.houdini_version, request.houdini_version);
  if (request.platform)
    p.platform = *request.platform;
  apply(p.description, request.description);
  apply(p.houdini_path, request.houdini_path);
  apply(p.scene_path, request.scene_path);
  apply(p.hip_path, request.hip_path);
  apply(p.banner_url, request.banner_url);
  apply(p.splash_url, request.splash_url);
  apply(p.organization_slug, request.organization_slug);
  apply(p.env_vars, request.env_vars);
  apply(p.env_var_methods, request.env_var_methods);
  apply(p.package_ids, request.package_ids);
  apply(p.disabled_package_ids, request.disabled_package_ids);
  apply(p.disabled_env_vars, request.disabled_env_vars);
  apply(p.include_default_package, request.include_default_package);
  if (p.sync_status == SyncStatus::Synced)
    p.sync_status = SyncStatus::Modified;
  p.updated_at = now();
  if (auto written = write_project_columns(db, p); !written)
    return std::unexpected(written.error());
  return p;
}

std::expected<void, AppError> delete_project_row(Connection& db, std::string_view id) {
  auto done = db.execute("DELETE FROM projects WHERE id = ?1", id);
  if (!done)
    return std::unexpected(db_error("Failed to delete project: {}", done.error().message));
  return delete_launch_edition(db, id);
}

std::expected<std::optional<std::int32_t>, AppError> min_project_sort_order(Connection& db) {
  auto fail = [](const Error& e) {
    return std::unexpected(db_error("Query min sort_order: {}", e.message));
  };
  auto stmt = db.prepare("SELECT MIN(sort_order) FROM projects");
  if (!stmt)
    return fail(stmt.error());
  auto row = stmt->step();
  if (!row)
    return fail(row.error());
  auto value = stmt->optional_int32(0);
  if (!value)
    return fail(value.error());
  return *value;
}

namespace {

// Sets sort_order = base + i for the i-th id, all in one transaction.
std::expected<void, AppError> number_rows(Connection& db, const std::vector<std::string>& ids,
                                          std::int64_t base, std::string_view begin_message,
                                          std::string_view update_message,
                                          std::string_view commit_message) {
  auto tx = sqlite::Transaction::begin(db);
  if (!tx)
    return std::unexpected(db_error("{}: {}", begin_message, tx.error().message));
  auto stmt = db.prepare("UPDATE projects SET sort_order = ?1 WHERE id = ?2");
  if (!stmt)
    return std::unexpected(db_error("{}: {}", update_message, stmt.error().message));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto done = stmt->reset();
    if (done)
      done = stmt->bind_all(base + static_cast<std::int64_t>(i), ids[i]);
    if (done)
      done = stmt->run();
    if (!done)
      return std::unexpected(db_error("{}: {}", update_message, done.error().message));
  }
  stmt = sqlite::Statement();
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(db_error("{}: {}", commit_message, committed.error().message));
  return {};
}

} // namespace

std::expected<void, AppError> write_project_order(Connection& db,
                                                  const std::vector<std::string>& ids) {
  return number_rows(db, ids, 0, "Begin reorder tx", "Reorder project", "Commit reorder tx");
}

std::expected<void, AppError> seed_project_sort_order(Connection& db) {
  auto single = [&](std::string_view sql,
                    std::string_view message) -> std::expected<std::int64_t, AppError> {
    auto stmt = db.prepare(sql);
    if (!stmt)
      return std::unexpected(db_error("{}: {}", message, stmt.error().message));
    auto row = stmt->step();
    if (!row)
      return std::unexpected(db_error("{}: {}", message, row.error().message));
    auto value = stmt->int64(0);
    if (!value)
      return std::unexpected(db_error("{}: {}", message, value.error().message));
    return *value;
  };
  auto unseeded =
      single("SELECT COUNT(*) FROM projects WHERE sort_order IS NULL", "Count unseeded projects");
  if (!unseeded)
    return std::unexpected(unseeded.error());
  if (*unseeded == 0)
    return {};
  auto base =
      single("SELECT COALESCE(MAX(sort_order), -1) + 1 FROM projects WHERE sort_order IS NOT NULL",
             "Compute seed base");
  if (!base)
    return std::unexpected(base.error());

  std::vector<std::string> ids;
  {
    auto stmt =
        db.prepare("SELECT id FROM projects WHERE sort_order IS NULL ORDER BY updated_at DESC");
    if (!stmt)
      return std::unexpected(db_error("Prepare seed select: {}", stmt.error().message));
    for (;;) {
      auto row = stmt->step();
      if (!row)
        return std::unexpected(db_error("Query seed ids: {}", row.error().message));
      if (!*row)
        break;
      auto id = stmt->text(0);
      if (!id)
        return std::unexpected(db_error("Map seed ids: {}", id.error().message));
      ids.push_back(std::move(*id));
    }
  }
  return number_rows(db, ids, *base, "Begin seed tx", "Seed sort_order", "Commit seed tx");
}

std::expected<std::int64_t, AppError> db_claim_unowned_projects(Connection& db,
                                                                std::string_view user_id) {
  auto done = db.execute("UPDATE projects SET user_id = ?1 WHERE user_id IS NULL", user_id);
  if (!done)
    return std::unexpected(db_error("Failed to claim unowned projects: {}", done.error().message));
  return db.changes();
}

std::expected<std::vector<Project>, AppError> list_unpushed_projects(Connection& db,
                                                                     std::string_view user_id) {
  auto stmt =
      db.prepare(select_projects(" WHERE sync_status IN ('local', 'modified') AND user_id = ?1"));
  if (!stmt)
    return std::unexpected(db_error("Prepare select: {}", stmt.error().message));
  if (auto bound = stmt->bind(1, user_id); !bound)
    return std::unexpected(db_error("Query projects: {}", bound.error().message));
  return collect(*stmt, "Query projects", "Map project");
}

std::expected<std::vector<std::string>, AppError>
count_remote_references(Connection& db, const std::vector<std::string>& remote_ids) {
  std::vector<std::string> unreferenced;
  auto stmt = db.prepare("SELECT COUNT(*) FROM projects WHERE remote_id = ?1");
  if (!stmt)
    return std::unexpected(db_error("Count remote references: {}", stmt.error().message));
  for (const auto& id : remote_ids) {
    auto done = stmt->reset();
    if (done)
      done = stmt->bind(1, id);
    if (!done)
      return std::unexpected(db_error("Count remote references: {}", done.error().message));
    auto row = stmt->step();
    if (!row)
      return std::unexpected(db_error("Count remote references: {}", row.error().message));
    if (stmt->raw_int64(0) == 0 &&
        std::find(unreferenced.begin(), unreferenced.end(), id) == unreferenced.end())
      unreferenced.push_back(id);
  }
  return unreferenced;
}

std::expected<void, AppError> merge_pulled_project(Connection& db, const ApiProject& pulled,
                                                   std::string_view user_id) {
  TimePoint merged_at = now();

  std::optional<std::string> failure;
  auto local_id =
      lookup_id(db, "SELECT id FROM projects WHERE remote_id = ?1", &failure, pulled.id);
  if (failure) {
    base::log::warn(kTarget, "projects lookup by remote_id {} failed: {}", pulled.id, *failure);
  } else if (!local_id) {
    local_id = lookup_id(db,
                         "SELECT id FROM projects WHERE name = ?1 AND organization_slug IS NULL "
                         "AND (user_id = ?2 OR user_id IS NULL)",
                         &failure, pulled.name, user_id);
    if (failure)
      base::log::warn(kTarget, "projects lookup by name failed: {}", *failure);
  }

  std::optional<Project> local;
  if (local_id) {
    auto loaded = get_project_by_id(db, *local_id);
    if (!loaded)
      return std::unexpected(loaded.error());
    local = std::move(*loaded);
  }

  auto stamp_owner = [&](const std::string& id) -> std::expected<void, AppError> {
    auto done = db.execute("UPDATE projects SET user_id = ?2 WHERE id = ?1 AND user_id IS NULL", id,
                           user_id);
    if (!done)
      return std::unexpected(db_error("Failed to stamp project owner: {}", done.error().message));
    return {};
  };

  if (local && local->sync_status != SyncStatus::Synced) {
    base::log::info(kTarget, "Sync pull: keeping unpushed local edits for project {} (status {})",
                    local->id, sync_status_label(local->sync_status));
    auto linked =
        db.execute("UPDATE projects SET remote_id = ?2 WHERE id = ?1", local->id, pulled.id);
    if (!linked)
      return std::unexpected(db_error("Failed to link remote id: {}", linked.error().message));
    return stamp_owner(local->id);
  }

  auto pulled_time = [&](const std::optional<std::string>& text) {
    if (!text)
      return merged_at;
    return base::time::parse_rfc3339(*text).value_or(merged_at);
  };

  Project p;
  p.id = local ? local->id : base::new_uuid_v4();
  p.name = pulled.name;
  p.description = pulled.description;
  p.platform = pulled.platform;
  p.houdini_path = pulled.houdini_path;
  p.scene_path = pulled.scene_path;
  p.hip_path = pulled.hip_path;
  p.banner_url = pulled.banner_url;
  p.splash_url = pulled.splash_url;
  p.houdini_version = pulled.houdini_version.value_or("");
  p.env_vars = pulled.env_vars.value_or(EnvVars{});
  p.env_var_methods = pulled.env_var_methods.value_or(EnvVarMethods{});
  p.package_ids = pulled.package_ids.value_or(std::vector<std::string>{});
  p.include_default_package = pulled.include_default_package.value_or(true);
  if (local) {
    p.disabled_package_ids = local->disabled_package_ids;
    p.disabled_env_vars = local->disabled_env_vars;
    p.sort_order = local->sort_order;
    p.last_used = local->last_used;
    p.created_at = local->created_at;
  } else {
    p.last_used = merged_at;
    p.created_at = pulled_time(pulled.created_at);
  }
  p.updated_at = pulled_time(pulled.updated_at);
  p.remote_id = pulled.id;
  p.organization_slug = std::nullopt;
  p.sync_status = SyncStatus::Synced;

  if (!local)
    return insert_project(db, p, std::string(user_id));
  if (auto written = write_project_columns(db, p); !written)
    return written;
  return stamp_owner(p.id);
}

} // namespace desktop::db
