#include "desktop/db/sync_cache.hpp"

#include <fmt/core.h>

#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/log/log.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/error.hpp"
#include "desktop/db/json_columns.hpp"
#include "desktop/db/sqlite/unowned_text.hpp"
#include "desktop/records/project_fields.hpp"

namespace desktop::db {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::db::sync_cache";

constexpr std::string_view kRowSelect = R"sql(SELECT
    id, organization_slug, team_name, team_slug, name, description,
    houdini_version, platform, houdini_path, scene_path, hip_path,
    env_vars, package_ids, banner_url, version, packages_synced,
    packages_sync_error, updated_at, cached_at, include_default_package,
    env_var_methods, splash_url, sort_order, disabled_package_ids, disabled_env_vars
FROM shared_project_cache)sql";

using sqlite::Error;
using sqlite::StorageClass;

struct OldRow {
  std::int64_t version = 0;
  std::int64_t packages_synced = 0;
  std::optional<std::string> packages_sync_error;
  std::optional<std::string> last_used;
};

// The old rows are read in one pass over the table rather than with one lookup per record:
// the call writes every row inside one transaction, so nothing else changes them meanwhile.
constexpr std::string_view kOldRowsSql =
    "SELECT id, version, packages_synced, packages_sync_error, last_used FROM shared_project_cache";

constexpr std::string_view kWriteRowSql =
    "INSERT OR REPLACE INTO shared_project_cache (id, organization_slug, team_name, team_slug, "
    "name, description, houdini_version, platform, houdini_path, scene_path, hip_path, env_vars, "
    "package_ids, banner_url, version, packages_synced, packages_sync_error, updated_at, "
    "cached_at, include_default_package, env_var_methods, splash_url, last_used, sort_order, "
    "disabled_package_ids, disabled_env_vars) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
    "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26)";

// A row that cannot be read fails only its own record's lookup, as a lookup by id would.
using OldRows = std::unordered_map<std::string, sqlite::Result<OldRow>>;

sqlite::Result<OldRow> read_old_row(const sqlite::Statement& row) {
  OldRow old;
  auto version = row.int64(1);
  if (!version)
    return std::unexpected(version.error());
  old.version = *version;
  auto synced = row.int64(2);
  if (!synced)
    return std::unexpected(synced.error());
  old.packages_synced = *synced;
  auto error = row.optional_text(3);
  if (!error)
    return std::unexpected(error.error());
  old.packages_sync_error = std::move(*error);
  auto last_used = row.optional_text(4);
  if (!last_used)
    return std::unexpected(last_used.error());
  old.last_used = std::move(*last_used);
  return old;
}

sqlite::Result<OldRows> read_old_rows(Connection& db) {
  auto select = db.prepare(kOldRowsSql);
  if (!select)
    return std::unexpected(select.error());
  OldRows rows;
  for (;;) {
    auto row = select->step();
    if (!row)
      return std::unexpected(row.error());
    if (!*row)
      return rows;
    // A NULL id is never the id of a record.
    if (select->column_type(0) == StorageClass::Null)
      continue;
    rows.insert_or_assign(select->raw_text(0), read_old_row(*select));
  }
}

// Writes the rows of one upsert_cache call: the statement is prepared once for all of them.
class CacheRowWriter {
public:
  static sqlite::Result<CacheRowWriter> prepare(Connection& db) {
    CacheRowWriter writer;
    auto write = db.prepare(kWriteRowSql);
    if (!write)
      return std::unexpected(write.error());
    writer.write_ = std::move(*write);
    // A failed read is only a warning for each row; the rows are still written.
    writer.old_rows_ = read_old_rows(db);
    return writer;
  }

  // Writes one row with one statement: a statement that fails takes back its own changes, so
  // a failure leaves the rows before it as they were written.
  sqlite::Result<void> write(const TeamProject& project, std::string_view organization_slug,
                             const std::string& cached_at) {
    static const EnvVars kNoEnvVars;
    static const EnvVarMethods kNoMethods;
    static const std::vector<std::string> kNoPackages;
    static const std::optional<std::string> kNone;
    sqlite::Result<OldRow>* entry = old_row(project.id);
    OldRow* old = entry != nullptr && *entry ? &**entry : nullptr;
    const bool same_version = old != nullptr && old->version == project.version;
    const std::int64_t packages_synced = same_version ? old->packages_synced : 0;
    const std::optional<std::string>& packages_sync_error =
        same_version ? old->packages_sync_error : kNone;
    const std::optional<std::string>& last_used = old != nullptr ? old->last_used : kNone;
    (void)write_.reset();
    // The absent collections are written as empty ones, without copying the present ones; the
    // texts are bound without copies, as they all outlive the run.
    write_json_column(env_vars_, project.env_vars ? *project.env_vars : kNoEnvVars);
    write_json_column(package_ids_, project.package_ids ? *project.package_ids : kNoPackages);
    write_json_column(env_var_methods_,
                      project.env_var_methods ? *project.env_var_methods : kNoMethods);
    write_json_column(disabled_package_ids_, project.disabled_package_ids);
    write_json_column(disabled_env_vars_, project.disabled_env_vars);
    const std::optional<std::string_view> platform =
        project.platform.transform([](Platform p) { return platform_name(p); });
    auto done = sqlite::bind_all_unowned(
        write_, project.id, organization_slug, project.team_name, project.team_slug, project.name,
        project.description, project.houdini_version, platform, project.houdini_path,
        project.scene_path, project.hip_path, env_vars_, package_ids_, project.banner_url,
        static_cast<std::int64_t>(project.version), packages_synced, packages_sync_error,
        project.updated_at ? *project.updated_at : cached_at, cached_at,
        project.include_default_package.value_or(true), env_var_methods_, project.splash_url,
        last_used, project.sort_order.transform([](auto v) { return std::int64_t{v}; }),
        disabled_package_ids_, disabled_env_vars_);
    if (done)
      done = write_.run();
    // A record listed twice meets the row its first listing wrote. A record without an old row
    // needs nothing kept: its second listing finds the same nothing that its first one did.
    if (done && old != nullptr) {
      old->version = project.version;
      old->packages_synced = packages_synced;
      if (!same_version)
        old->packages_sync_error.reset();
    } else if (done && entry != nullptr) {
      OldRow written;
      written.version = project.version;
      *entry = std::move(written);
    }
    return done;
  }

private:
  // The record's old row, or why it could not be read (logged); none when there is none.
  sqlite::Result<OldRow>* old_row(const std::string& id) {
    if (!old_rows_) {
      base::log::warn(kTarget, "shared_project_cache lookup failed for {}: {}", id,
                      old_rows_.error().message);
      return nullptr;
    }
    const auto found = old_rows_->find(id);
    if (found == old_rows_->end())
      return nullptr;
    if (!found->second)
      base::log::warn(kTarget, "shared_project_cache lookup failed for {}: {}", id,
                      found->second.error().message);
    return &found->second;
  }

  sqlite::Statement write_;
  sqlite::Result<OldRows> old_rows_;
  // The JSON columns of the row being written.
  std::string env_vars_;
  std::string package_ids_;
  std::string env_var_methods_;
  std::string disabled_package_ids_;
  std::string disabled_env_vars_;
};

// How far a batch got: the rows before `failed_at` are committed; the error is that row's.
struct BatchOutcome {
  std::size_t failed_at;
  std::optional<AppError> error;
};

AppError cache_failure(const TeamProject& project, const Error& error) {
  return db_error("Failed to cache project {}: {}", project.id, error.message);
}

// Writes projects[0, count) in one transaction and commits the rows before the first that
// fails.
BatchOutcome write_batch(Connection& db, const std::vector<TeamProject>& projects,
                         std::size_t count, std::string_view organization_slug,
                         const std::string& cached_at) {
  auto tx = sqlite::Transaction::begin(db, sqlite::TransactionKind::Immediate);
  if (!tx)
    return {0, cache_failure(projects[0], tx.error())};
  auto writer = CacheRowWriter::prepare(db);
  if (!writer)
    return {0, cache_failure(projects[0], writer.error())};
  std::size_t i = 0;
  std::optional<AppError> failure;
  for (; i < count; ++i) {
    if (auto written = writer->write(projects[i], organization_slug, cached_at); !written) {
      failure = cache_failure(projects[i], written.error());
      break;
    }
  }
  // SQLite may have ended the transaction itself (a full disk, an I/O error), taking the rows
  // before the failed one with it: they are written again, as the call promises.
  if (failure && !db.in_transaction()) {
    if (i == 0)
      return {0, failure};
    BatchOutcome again = write_batch(db, projects, i, organization_slug, cached_at);
    return again.error ? again : BatchOutcome{i, failure};
  }
  if (auto committed = tx->commit(); !committed)
    return {0, cache_failure(projects[0], committed.error())};
  return {i, failure};
}

Error column_conversion(int index, std::string message) {
  return Error::conversion(index, StorageClass::Text, message);
}

// A JSON text column read with `parse`; a text that does not parse is a conversion error of the
// column, "Corrupt <column>: <the JSON reader's text>".
template <class Parse>
auto json_column(const sqlite::Statement& row, int index, std::string_view column, Parse parse)
    -> sqlite::Result<typename std::invoke_result_t<Parse, std::string_view>::value_type> {
  auto text = row.text(index);
  if (!text)
    return std::unexpected(text.error());
  auto parsed = parse(*text);
  if (!parsed)
    return std::unexpected(
        column_conversion(index, fmt::format("Corrupt {}: {}", column, parsed.error().message())));
  return std::move(*parsed);
}

} // namespace

std::expected<void, AppError> upsert_cache(Connection& db, const std::vector<TeamProject>& projects,
                                           std::string_view organization_slug) {
  if (projects.empty())
    return {};
  std::string cached_at = base::time::now_rfc3339();
  BatchOutcome outcome = write_batch(db, projects, projects.size(), organization_slug, cached_at);
  if (outcome.error)
    return std::unexpected(std::move(*outcome.error));
  return {};
}

std::expected<void, AppError>
delete_stale_cached_projects(Connection& db, std::string_view organization_slug,
                             const std::vector<std::string>& keep_ids) {
  std::string sql = "DELETE FROM shared_project_cache WHERE organization_slug = ?1";
  if (!keep_ids.empty()) {
    sql += " AND id NOT IN (";
    for (std::size_t i = 0; i < keep_ids.size(); ++i)
      sql += i == 0 ? "?" : ",?";
    sql += ")";
  }
  auto stmt = db.prepare(sql);
  if (!stmt)
    return std::unexpected(db_error("Failed to prepare cleanup query: {}", stmt.error().message));
  auto done = stmt->bind(1, organization_slug);
  for (std::size_t i = 0; done && i < keep_ids.size(); ++i)
    done = stmt->bind(static_cast<int>(i) + 2, keep_ids[i]);
  if (done)
    done = stmt->run();
  if (!done)
    return std::unexpected(
        db_error("Failed to clean stale cache entries: {}", done.error().message));
  return {};
}

std::expected<void, AppError> set_cached_packages_synced(Connection& db,
                                                         std::string_view project_id, bool synced,
                                                         std::optional<std::string> error) {
  auto done = db.execute(
      "UPDATE shared_project_cache SET packages_synced = ?1, packages_sync_error = ?2 WHERE id = "
      "?3",
      synced, error, project_id);
  if (!done)
    return std::unexpected(db_error("Failed to update sync status: {}", done.error().message));
  return {};
}

std::expected<void, AppError> write_cached_project_order(Connection& db,
                                                         const std::vector<std::string>& ids) {
  auto tx = sqlite::Transaction::begin(db);
  if (!tx)
    return std::unexpected(db_error("Begin cache reorder tx: {}", tx.error().message));
  {
    auto stmt = db.prepare("UPDATE shared_project_cache SET sort_order = ?1 WHERE id = ?2");
    if (!stmt)
      return std::unexpected(db_error("Reorder cached project: {}", stmt.error().message));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto done = stmt->reset();
      if (done)
        done = stmt->bind_all(static_cast<std::int64_t>(i), ids[i]);
      if (done)
        done = stmt->run();
      if (!done)
        return std::unexpected(db_error("Reorder cached project: {}", done.error().message));
    }
  }
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(db_error("Commit cache reorder tx: {}", committed.error().message));
  return {};
}

std::expected<void, AppError> touch_cached_project(Connection& db, std::string_view project_id) {
  auto done = db.execute("UPDATE shared_project_cache SET last_used = ?1 WHERE id = ?2",
                         base::time::now_rfc3339(), project_id);
  if (!done)
    return std::unexpected(db_error("Failed to stamp last_used: {}", done.error().message));
  return {};
}

sqlite::Result<SharedProjectCache> map_shared_project_cache_row(const sqlite::Statement& row) {
  SharedProjectCache c;
#define BF_TRY(var, expr)                                                                          \
  auto var = (expr);                                                                               \
  if (!var)                                                                                        \
    return std::unexpected(std::move(var).error());
  BF_TRY(id, row.text(0));
  c.id = std::move(*id);
  BF_TRY(org, row.text(1));
  c.organization_slug = std::move(*org);
  BF_TRY(team_name, row.optional_text(2));
  c.team_name = std::move(*team_name);
  BF_TRY(team_slug, row.optional_text(3));
  c.team_slug = std::move(*team_slug);
  BF_TRY(name, row.text(4));
  c.name = std::move(*name);
  BF_TRY(description, row.optional_text(5));
  c.description = std::move(*description);
  BF_TRY(version_text, row.optional_text(6));
  c.houdini_version = std::move(*version_text);
  BF_TRY(platform_text, row.optional_text(7));
  if (*platform_text) {
    auto platform = parse_project_platform(**platform_text);
    if (!platform)
      return std::unexpected(column_conversion(7, platform.error().message));
    c.platform = *platform;
  }
  BF_TRY(houdini_path, row.optional_text(8));
  c.houdini_path = std::move(*houdini_path);
  BF_TRY(scene_path, row.optional_text(9));
  c.scene_path = std::move(*scene_path);
  BF_TRY(hip_path, row.optional_text(10));
  c.hip_path = std::move(*hip_path);
  BF_TRY(env, json_column(row, 11, "env_vars", parse_env_vars_json));
  c.env_vars = std::move(*env);
  BF_TRY(packages, json_column(row, 12, "package_ids", parse_string_list_json));
  c.package_ids = std::move(*packages);
  BF_TRY(banner, row.optional_text(13));
  c.banner_url = std::move(*banner);
  BF_TRY(version, row.int32(14));
  c.version = *version;
  BF_TRY(synced, row.int32(15));
  c.packages_synced = *synced == 1;
  BF_TRY(sync_error, row.optional_text(16));
  c.packages_sync_error = std::move(*sync_error);
  BF_TRY(updated, row.text(17));
  c.updated_at = std::move(*updated);
  BF_TRY(cached, row.text(18));
  c.cached_at = std::move(*cached);
  BF_TRY(include, row.int64(19));
  c.include_default_package = *include != 0;
  BF_TRY(methods, json_column(row, 20, "env_var_methods", parse_env_var_methods_json));
  c.env_var_methods = std::move(*methods);
  BF_TRY(splash, row.optional_text(21));
  c.splash_url = std::move(*splash);
  BF_TRY(order, row.optional_int32(22));
  c.sort_order = *order;
  BF_TRY(disabled, json_column(row, 23, "disabled_package_ids", parse_string_list_json));
  c.disabled_package_ids = std::move(*disabled);
  BF_TRY(disabled_env, json_column(row, 24, "disabled_env_vars", parse_string_list_json));
  c.disabled_env_vars = std::move(*disabled_env);
#undef BF_TRY
  return c;
}

std::expected<std::optional<SharedProjectCache>, AppError>
find_cached_shared_project(Connection& db, std::string_view project_id) {
  auto stmt = db.prepare(fmt::format("{} WHERE id = ?1", kRowSelect));
  if (!stmt)
    return std::unexpected(db_error("Failed to query cache: {}", stmt.error().message));
  auto not_found = [](const Error& e) {
    return std::unexpected(db_error("Shared project not found in cache: {}", e.message));
  };
  if (auto bound = stmt->bind(1, project_id); !bound)
    return not_found(bound.error());
  auto row = stmt->step();
  if (!row)
    return not_found(row.error());
  if (!*row)
    return std::nullopt;
  auto cached = map_shared_project_cache_row(*stmt);
  if (!cached)
    return not_found(cached.error());
  return std::move(*cached);
}

std::expected<SharedProjectCache, AppError> get_cached_shared_project(Connection& db,
                                                                      std::string_view project_id) {
  auto found = find_cached_shared_project(db, project_id);
  if (!found)
    return std::unexpected(std::move(found.error()));
  if (!*found)
    return std::unexpected(
        db_error("Shared project not found in cache: {}", Error::no_rows().message));
  return std::move(**found);
}

std::expected<std::vector<SharedProjectCache>, AppError>
list_cached_projects_for_org(Connection& db, std::string_view organization_slug) {
  auto stmt = db.prepare(fmt::format(
      "{} WHERE organization_slug = ?1 ORDER BY sort_order IS NULL, sort_order ASC, name ASC",
      kRowSelect));
  if (!stmt)
    return std::unexpected(db_error("Failed to query cache: {}", stmt.error().message));
  if (auto bound = stmt->bind(1, organization_slug); !bound)
    return std::unexpected(db_error("Failed to read cache: {}", bound.error().message));
  std::vector<SharedProjectCache> rows;
  for (;;) {
    auto more = stmt->step();
    if (!more || !*more)
      break; // a failure while stepping keeps the rows read so far
    auto cached = map_shared_project_cache_row(*stmt);
    if (cached)
      rows.push_back(std::move(*cached));
  }
  return rows;
}

std::optional<std::int32_t> cached_shared_project_version(Connection& db,
                                                          std::string_view project_id) {
  auto warn = [&](const Error& e) {
    base::log::warn(kTarget, "shared_project_cache version lookup failed for {}: {}", project_id,
                    e.message);
    return std::nullopt;
  };
  auto row = db.query_first("SELECT version FROM shared_project_cache WHERE id = ?1", project_id);
  if (!row)
    return warn(row.error());
  if (!*row)
    return std::nullopt;
  auto version = (*row)->int32(0);
  if (!version)
    return warn(version.error());
  return *version;
}

std::vector<std::string> changed_team_projects(Connection& db,
                                               const std::vector<ProjectVersionInfo>& versions) {
  std::vector<std::string> changed;
  for (const auto& info : versions) {
    auto cached = cached_shared_project_version(db, info.id);
    if (!cached || *cached != info.version)
      changed.push_back(info.id);
  }
  return changed;
}

} // namespace desktop::db
