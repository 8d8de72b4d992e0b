#include "desktop/db/backup.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/error.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/utc_stamp.hpp"

namespace desktop::db {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::db::backup";
constexpr std::string_view kDbTarget = "brackenfold_desktop_lib::db";

nlohmann::json column_value(const sqlite::Statement& stmt, int index) {
  switch (stmt.column_type(index)) {
  case sqlite::StorageClass::Null: return nullptr;
  case sqlite::StorageClass::Integer: return stmt.raw_int64(index);
  case sqlite::StorageClass::Real: {
    double value = stmt.raw_double(index);
    if (!std::isfinite(value))
      return nullptr;
    return value;
  }
  case sqlite::StorageClass::Text: return base::text::to_utf8_lossy(stmt.raw_text(index));
  case sqlite::StorageClass::Blob: {
    auto json = nlohmann::json::array();
    for (auto byte : stmt.raw_blob(index))
      json.push_back(byte);
    return json;
  }
  }
  return nullptr;
}

// Absent, null and "" count as missing; other non-strings become their compact JSON text.
std::optional<std::string> text_field(const RowObject& row, std::string_view key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null())
    return std::nullopt;
  if (it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    if (text.empty())
      return std::nullopt;
    return text;
  }
  return it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string field_or(const RowObject& row, std::string_view key, std::string_view fallback) {
  auto value = text_field(row, key);
  return value ? *value : std::string(fallback);
}

std::int64_t include_default_package(const RowObject& row) {
  auto it = row.find("include_default_package");
  if (it == row.end())
    return 1;
  if (it->is_boolean())
    return it->get<bool>() ? 1 : 0;
  if (it->is_number_integer())
    return it->get<std::int64_t>() == 0 ? 0 : 1;
  if (it->is_number_unsigned())
    return it->get<std::uint64_t>() == 0 ? 0 : 1;
  return 1;
}

std::optional<std::int64_t> sort_order(const RowObject& row) {
  auto it = row.find("sort_order");
  if (it == row.end() || !it->is_number_integer() || it->is_number_unsigned()) {
    if (it != row.end() && it->is_number_unsigned() &&
        it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
      return static_cast<std::int64_t>(it->get<std::uint64_t>());
    return std::nullopt;
  }
  return it->get<std::int64_t>();
}

constexpr int kUniqueConstraint = 2067; // SQLITE_CONSTRAINT_UNIQUE (the name index, not the key)

} // namespace

std::expected<Rows, AppError> dump_table_rows(Connection& db, std::string_view table) {
  auto exists = db.query_first(
      "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1)", table);
  if (!exists)
    return std::unexpected(db_error("Check table {} exists: {}", table, exists.error().message));
  if (!*exists || (*exists)->raw_int64(0) == 0)
    return Rows{};

  std::vector<std::string> columns;
  {
    auto info = db.prepare(fmt::format("PRAGMA table_info({})", table));
    if (!info)
      return std::unexpected(db_error("table_info {}: {}", table, info.error().message));
    for (;;) {
      auto more = info->step();
      if (!more)
        return std::unexpected(db_error("Read table_info {}: {}", table, more.error().message));
      if (!*more)
        break;
      auto name = info->text(1);
      if (name)
        columns.push_back(std::move(*name));
    }
  }

  auto select = db.prepare(fmt::format("SELECT * FROM {}", table));
  if (!select)
    return std::unexpected(db_error("Select {}: {}", table, select.error().message));
  Rows rows;
  bool first = true;
  for (;;) {
    auto more = select->step();
    if (!more) {
      if (first)
        return std::unexpected(db_error("Query {}: {}", table, more.error().message));
      break;
    }
    first = false;
    if (!*more)
      break;
    RowObject object = nlohmann::json::object();
    int count = std::min<int>(select->column_count(), static_cast<int>(columns.size()));
    for (int i = 0; i < count; ++i)
      object[columns[i]] = column_value(*select, i);
    rows.push_back(std::move(object));
  }
  return rows;
}

std::expected<std::filesystem::path, AppError>
write_pre_migration_backup(const std::filesystem::path& folder, int from_version,
                           const DumpedTables& tables) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return std::unexpected(AppError{ErrorCode::FilesystemError,
                                    fmt::format("Create backup dir: {}", ec.message()),
                                    std::nullopt});
  auto path = folder / fmt::format("{}{}-v{}.json", kBackupPrefix,
                                   format_utc_stamp(base::time::clock().now()), from_version);
  nlohmann::json object = {
      {"backed_up_at", base::time::now_rfc3339()},
      {"dev_packages", tables.dev_packages},
      {"local_packages", tables.local_packages},
      {"managed_houdini_installations", tables.managed_installations},
      {"project_launch_editions", tables.launch_editions},
      {"projects", tables.projects},
      {"schema_version", from_version},
  };
  std::string text;
  try {
    text = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    return std::unexpected(db_error("Serialize backup: {}", e.what()));
  }
  if (auto written = base::fs::atomic_write(path, text); !written)
    return std::unexpected(
        AppError{ErrorCode::FilesystemError,
                 fmt::format("Write backup {}: {}", path.string(), written.error().message()),
                 std::nullopt});
  base::log::info(kTarget,
                  "Pre-migration backup (from v{}): {} projects, {} managed installations, {} dev "
                  "packages, {} local packages, {} launch editions, {} settings (not written to "
                  "the backup file) → {}",
                  from_version, tables.projects.size(), tables.managed_installations.size(),
                  tables.dev_packages.size(), tables.local_packages.size(),
                  tables.launch_editions.size(), tables.meta.size(), path.string());
  return path;
}

namespace {

// A write killed half way leaves its temporary file ("<backup>.json.<unique>.tmp") behind. One
// this old is no write in progress: a backup is written in well under this time.
constexpr auto kStaleTemporaryAge = std::chrono::minutes(10);

// The backup file name a pruned entry stands for: the name itself for a backup, the name of
// the backup being written for a temporary; none for any other file.
std::optional<std::string_view> backup_name(std::string_view name, bool& temporary) {
  if (!name.starts_with(kBackupPrefix))
    return std::nullopt;
  temporary = false;
  if (name.ends_with(".json"))
    return name;
  auto json = name.find(".json.");
  if (!name.ends_with(".tmp") || json == std::string_view::npos)
    return std::nullopt;
  temporary = true;
  return name.substr(0, json + 5);
}

} // namespace

void prune_stale_backups(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  (void)fs::status(folder, ec);
  if (ec)
    return;
  const auto now = base::time::clock().now();
  const auto cutoff = now - std::chrono::seconds(kBackupRetentionSecs);
  const auto temporary_cutoff = now - kStaleTemporaryAge;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    base::log::warn(kDbTarget, "Backup cleanup failed: {}",
                    fmt::format("Read backup dir {}: {}", folder.string(), ec.message()));
    return;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    const auto& path = it->path();
    std::string name = path.filename().string();
    if (!base::text::is_valid_utf8(name))
      continue;
    bool temporary = false;
    auto backup = backup_name(name, temporary);
    if (!backup)
      continue;
    std::optional<base::time::TimePoint> when;
    if (backup->size() >= 26) {
      std::string_view middle = *backup;
      middle = middle.substr(kBackupPrefix.size(), middle.size() - kBackupPrefix.size() - 5);
      if (auto cut = middle.rfind("-v"); cut != std::string_view::npos)
        when = parse_utc_stamp(middle.substr(0, cut));
    }
    if (!when) {
      std::error_code mtime_ec;
      auto mtime = fs::last_write_time(path, mtime_ec);
      if (mtime_ec)
        continue;
      when = std::chrono::time_point_cast<std::chrono::nanoseconds>(
          std::chrono::file_clock::to_sys(mtime));
    }
    if (*when >= (temporary ? temporary_cutoff : cutoff))
      continue;
    std::error_code rm;
    fs::remove(path, rm);
    if (rm)
      base::log::warn(kTarget, "Failed to prune {}: {}", path.string(), rm.message());
    else
      base::log::info(kTarget, "Pruned stale pre-migration backup: {}", path.string());
  }
}

std::expected<void, AppError> restore_projects(Connection& db, const Rows& rows) {
  for (const auto& row : rows) {
    auto id = text_field(row, "id");
    if (!id) {
      base::log::warn(kTarget, "Skipping project row with no id");
      continue;
    }
    auto name = text_field(row, "name");
    if (!name) {
      base::log::warn(kTarget, "Skipping project {} with no name", *id);
      continue;
    }
    std::string now = base::time::now_rfc3339();
    auto organization = text_field(row, "organization_slug");
    auto insert = [&](const std::string& stored_name) {
      return db.execute(
          "INSERT INTO projects (id, name, houdini_version, description, platform, houdini_path, "
          "scene_path, hip_path, env_vars, package_ids, disabled_package_ids, banner_url, "
          "splash_url, organization_slug, sync_status, remote_id, last_used, created_at, "
          "updated_at, include_default_package, env_var_methods, sort_order, disabled_env_vars, "
          "user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
          "?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24)",
          *id, stored_name, field_or(row, "houdini_version", "20.0"),
          text_field(row, "description"), text_field(row, "platform"),
          text_field(row, "houdini_path"), text_field(row, "scene_path"),
          text_field(row, "hip_path"), text_field(row, "env_vars"),
          field_or(row, "package_ids", "[]"), field_or(row, "disabled_package_ids", "[]"),
          text_field(row, "banner_url"), text_field(row, "splash_url"), organization,
          field_or(row, "sync_status", "local"), text_field(row, "remote_id"),
          field_or(row, "last_used", now), field_or(row, "created_at", now),
          field_or(row, "updated_at", now), include_default_package(row),
          field_or(row, "env_var_methods", "{}"), sort_order(row),
          field_or(row, "disabled_env_vars", "[]"), text_field(row, "user_id"));
    };
    auto done = insert(*name);
    // An older file without the unique name index may hold two projects of one name in one
    // organization; keep both rather than lose the file, the second under a new name.
    for (int n = 2; !done && done.error().code == kUniqueConstraint && n < 1000; ++n) {
      std::string renamed = fmt::format("{} ({})", *name, n);
      done = insert(renamed);
      if (done)
        base::log::warn(kTarget,
                        "Restored project {} as '{}': the name '{}' is already used in "
                        "organization {}",
                        *id, renamed, *name, organization.value_or(""));
    }
    if (!done)
      return std::unexpected(db_error("Restore project {}: {}", *id, done.error().message));
  }
  return {};
}

std::expected<void, AppError> restore_managed_installations(Connection& db, const Rows& rows) {
  for (const auto& row : rows) {
    auto id = text_field(row, "id");
    if (!id)
      continue;
    auto done = db.execute(
        "INSERT INTO managed_houdini_installations (id, version, build_number, platform, "
        "installed_at) VALUES (?1, ?2, ?3, ?4, ?5)",
        *id, field_or(row, "version", "unknown"), field_or(row, "build_number", "unknown"),
        field_or(row, "platform", "unknown"),
        field_or(row, "installed_at", base::time::now_rfc3339()));
    if (!done)
      return std::unexpected(
          db_error("Restore managed_installation {}: {}", *id, done.error().message));
  }
  return {};
}

namespace {

std::expected<void, AppError> restore_links(Connection& db, const Rows& rows,
                                            std::string_view table, std::string_view label,
                                            bool skip_library) {
  std::string sql = fmt::format(
      "INSERT OR REPLACE INTO {} (name, target_id, path, created_at) VALUES (?1, ?2, ?3, ?4)",
      table);
  for (const auto& row : rows) {
    auto name = text_field(row, "name");
    auto target = text_field(row, "target_id");
    auto path = text_field(row, "path");
    if (!name || !target || !path)
      continue;
    if (skip_library && *target == "library")
      continue;
    auto done = db.execute(sql, *name, *target, *path,
                           field_or(row, "created_at", base::time::now_rfc3339()));
    if (!done)
      return std::unexpected(
          db_error("Restore {} {} → {}: {}", label, *name, *target, done.error().message));
  }
  return {};
}

} // namespace

std::expected<void, AppError> restore_dev_packages(Connection& db, const Rows& rows) {
  return restore_links(db, rows, "dev_packages", "dev_package", true);
}

std::expected<void, AppError> restore_local_packages(Connection& db, const Rows& rows) {
  return restore_links(db, rows, "local_packages", "local_package", false);
}

std::expected<void, AppError> restore_launch_editions(Connection& db, const Rows& rows) {
  for (const auto& row : rows) {
    auto target = text_field(row, "target_id");
    auto edition = text_field(row, "edition");
    if (!target || !edition)
      continue;
    auto done = db.execute(
        "INSERT OR REPLACE INTO project_launch_editions (target_id, edition, updated_at) VALUES "
        "(?1, ?2, ?3)",
        *target, *edition, field_or(row, "updated_at", base::time::now_rfc3339()));
    if (!done)
      return std::unexpected(
          db_error("Restore launch_edition {}: {}", *target, done.error().message));
  }
  return {};
}

std::expected<void, AppError> restore_meta(Connection& db, const Rows& rows) {
  for (const auto& row : rows) {
    auto key = row.find("key");
    auto value = row.find("value");
    if (key == row.end() || value == row.end() || !key->is_string() || !value->is_string())
      continue;
    const auto& key_text = key->get_ref<const std::string&>();
    if (key_text == kSchemaVersionKey)
      continue;
    if (auto set = meta_set(db, key_text, value->get_ref<const std::string&>()); !set)
      return set;
  }
  return {};
}

} // namespace desktop::db
