#include "desktop/db/migration.hpp"

#include <charconv>
#include <optional>
#include <system_error>

#include "base/log/log.hpp"
#include "desktop/db/backup.hpp"
#include "desktop/db/error.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/environment/env.hpp"

namespace desktop::db {
namespace {

constexpr std::string_view kDropAllSql = "DROP TABLE IF EXISTS projects;\n"
                                         "DROP TABLE IF EXISTS shared_project_cache;\n"
                                         "DROP TABLE IF EXISTS managed_houdini_installations;\n"
                                         "DROP TABLE IF EXISTS dev_packages;\n"
                                         "DROP TABLE IF EXISTS local_packages;\n"
                                         "DROP TABLE IF EXISTS project_launch_editions;\n"
                                         "DROP TABLE IF EXISTS team_project_drafts;\n"
                                         "DROP TABLE IF EXISTS meta;\n";

bool is_environmental(int primary_code) {
  switch (primary_code) {
  case sqlite::kPerm:
  case sqlite::kBusy:
  case sqlite::kLocked:
  case sqlite::kNoMem:
  case sqlite::kReadOnly:
  case sqlite::kIoErr:
  case sqlite::kFull:
  case sqlite::kCantOpen:
  case sqlite::kProtocol: return true;
  default: return false;
  }
}

std::unexpected<InitDbError> fail(AppError error, bool environmental = false) {
  return std::unexpected(InitDbError{std::move(error), environmental});
}

} // namespace

namespace {

struct VersionError {
  AppError error;
  int sqlite_code = 0; // primary result code when SQLite refused the read, else 0
};

std::expected<int, VersionError> read_version(Connection& db) {
  auto failed = [](const sqlite::Error& e) -> std::expected<int, VersionError> {
    if (e.message.find("no such table") != std::string::npos)
      return 0;
    return std::unexpected(
        VersionError{db_error("Failed to read schema_version: {}", e.message),
                     e.kind == sqlite::Error::Kind::Sqlite ? e.primary_code() : 0});
  };
  auto row = db.query_first("SELECT value FROM meta WHERE key = 'schema_version'");
  if (!row)
    return failed(row.error());
  if (!*row)
    return 0;
  auto text = (*row)->text(0);
  if (!text)
    return failed(text.error());
  std::string_view digits = *text;
  if (digits.starts_with('+'))
    digits.remove_prefix(1);
  std::int32_t version = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  std::string_view reason;
  if (digits.empty() || (ec == std::errc::invalid_argument))
    reason = "invalid digit found in string";
  else if (ec == std::errc::result_out_of_range)
    reason = version < 0 || digits.starts_with('-') ? "number too small to fit in target type"
                                                    : "number too large to fit in target type";
  else if (end != digits.data() + digits.size() ||
           (text->starts_with("+") && digits.starts_with("-")))
    reason = "invalid digit found in string";
  if (text->empty())
    reason = "cannot parse integer from empty string";
  if (!reason.empty())
    return std::unexpected(
        VersionError{db_error("Corrupt schema_version meta value '{}': {}", *text, reason)});
  return version;
}

} // namespace

std::expected<int, AppError> read_schema_version(Connection& db) {
  auto version = read_version(db);
  if (!version)
    return std::unexpected(std::move(version.error().error));
  return *version;
}

namespace {

// A failure met by SQLite while migrating: a refusal of the environment (another program's
// lock, a read-only file, a full disk, an I/O fault) is environmental, as when opening.
// Callers pass it while the failed call is still the connection's latest.
InitDbError sqlite_failure(const Connection& db, AppError error) {
  return {std::move(error), is_environmental(db.last_error_code() & 0xff)};
}

// Rebuilds a file of an older supported version into the current schema, keeping the rows of
// the kept tables (written to a backup in `home` first). Runs inside the caller's immediate
// transaction, which holds the write lock from before the rows are read to the commit: no
// write of another program falls between the read and the rebuild, and a failure rolls the
// file back to how it was found.
std::expected<void, InitDbError> rebuild_schema(Connection& db, const std::filesystem::path& home,
                                                int from_version) {
  DumpedTables tables;
  struct Source {
    std::string_view table;
    Rows* rows;
  };
  for (auto [table, rows] :
       {Source{"projects", &tables.projects},
        Source{"managed_houdini_installations", &tables.managed_installations},
        Source{"dev_packages", &tables.dev_packages},
        Source{"local_packages", &tables.local_packages},
        Source{"project_launch_editions", &tables.launch_editions}, Source{"meta", &tables.meta}}) {
    auto dumped = dump_table_rows(db, table);
    if (!dumped)
      return std::unexpected(sqlite_failure(db, std::move(dumped.error())));
    *rows = std::move(*dumped);
  }
  // A backup that cannot be written (a full disk, a read-only folder) is the host's refusal:
  // the file stays as it is until the next start can back it up.
  auto backup = write_pre_migration_backup(home, from_version, tables);
  if (!backup)
    return std::unexpected(
        InitDbError{backup.error(), backup.error().code == ErrorCode::FilesystemError});

  if (auto dropped = db.execute_batch(kDropAllSql); !dropped)
    return std::unexpected(
        sqlite_failure(db, db_error("Drop tables: {}", dropped.error().message)));
  if (auto created = db.execute_batch(kSchemaSql); !created)
    return std::unexpected(
        sqlite_failure(db, db_error("Create fresh schema: {}", created.error().message)));
  using Restore = std::expected<void, AppError> (*)(Connection&, const Rows&);
  const std::pair<Restore, const Rows*> restores[] = {
      {&restore_projects, &tables.projects},
      {&restore_managed_installations, &tables.managed_installations},
      {&restore_dev_packages, &tables.dev_packages},
      {&restore_local_packages, &tables.local_packages},
      {&restore_launch_editions, &tables.launch_editions},
      {&restore_meta, &tables.meta},
  };
  for (auto [restore, rows] : restores)
    if (auto restored = restore(db, *rows); !restored)
      return std::unexpected(sqlite_failure(db, std::move(restored.error())));
  // The new version is written inside the same transaction, so a rebuilt file never lacks it.
  if (auto r = meta_set(db, kSchemaVersionKey, std::to_string(kCurrentSchemaVersion)); !r)
    return std::unexpected(sqlite_failure(db, std::move(r.error())));
  return {};
}

std::unexpected<InitDbError> newer_version(int v) {
  return fail(
      db_error("Database schema version {} is newer than this app build (v{}). Downgrading is not "
               "supported — reinstall the newer version of Brackenfold Desktop or remove "
               "~/.brackenfold/projects.db to start fresh (you will lose local state).",
               v, kCurrentSchemaVersion));
}

std::unexpected<InitDbError> unsupported_version(int v) {
  return fail(db_error(
      "Schema v{} is no longer supported (minimum: v{}). Remove ~/.brackenfold/projects.db to "
      "start fresh — local state will repopulate from API sync on next launch.",
      v, kMinSupportedSchemaVersion));
}

bool needs_schema(int v) {
  return v == 0 || (v >= kMinSupportedSchemaVersion && v < kCurrentSchemaVersion);
}

// The version of a file that needs its schema written, or none when it is current. A file of
// a newer or no longer supported version is refused.
std::expected<std::optional<int>, InitDbError> version_to_migrate(Connection& db) {
  auto version = read_version(db);
  if (!version)
    return fail(std::move(version.error().error), is_environmental(version.error().sqlite_code));
  const int v = *version;
  if (v == kCurrentSchemaVersion)
    return std::nullopt;
  if (v > kCurrentSchemaVersion)
    return newer_version(v);
  if (!needs_schema(v))
    return unsupported_version(v);
  return v;
}

// Creates or rebuilds the schema of a file found at version `seen`, deciding again once the
// write lock is held: another start-up may have done it meanwhile, in which case nothing is
// left to do.
std::expected<void, InitDbError> write_schema(Connection& db, const std::filesystem::path& home,
                                              int seen) {
  std::string_view step = seen == 0 ? "Failed to create schema" : "Drop tables";
  auto tx = sqlite::Transaction::begin(db, sqlite::TransactionKind::Immediate);
  if (!tx)
    return fail(db_error("{}: {}", step, tx.error().message),
                is_environmental(tx.error().primary_code()));
  auto version = version_to_migrate(db);
  if (!version)
    return std::unexpected(std::move(version.error()));
  if (!*version)
    return {};
  const int v = **version;
  if (v == 0) {
    step = "Failed to create schema";
    if (auto created = db.execute_batch(kSchemaSql); !created)
      return std::unexpected(sqlite_failure(db, db_error("{}: {}", step, created.error().message)));
    if (auto set = meta_set(db, kSchemaVersionKey, std::to_string(kCurrentSchemaVersion)); !set)
      return std::unexpected(sqlite_failure(db, std::move(set.error())));
  } else {
    step = "Create fresh schema";
    if (auto rebuilt = rebuild_schema(db, home, v); !rebuilt)
      return rebuilt;
  }
  auto committed = tx->commit();
  // The meta rows written above show only now.
  count_meta_write();
  if (!committed)
    return fail(db_error("{}: {}", step, committed.error().message),
                is_environmental(committed.error().primary_code()));
  return {};
}

} // namespace

std::expected<void, InitDbError> init_db_in(const std::filesystem::path& home) {
  auto file = home / kDbFileName;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec)
    return fail(db_error("Failed to create database directory: {}", ec.message()), true);

  auto opened = sqlite::Connection::open(file, {.create = true, .busy_timeout_ms = kBusyTimeoutMs});
  if (!opened)
    return fail(db_error("Failed to open database: {}", opened.error().message),
                is_environmental(opened.error().primary_code()));
  Connection db = std::move(*opened);

  if (auto wal = db.execute_batch("PRAGMA journal_mode=WAL;"); !wal)
    base::log::warn("brackenfold_desktop_lib::db",
                    "Could not enable WAL journal mode ({}); continuing on the default rollback "
                    "journal. Expect more write contention. This is normal on a network-mounted "
                    "home directory.",
                    wal.error().message);

  prune_stale_backups(home);

  // SQLite opens lazily: a lock held by another process, a full disk or an I/O fault first
  // shows on this read. Such a refusal is the host's, not a damaged file, and must not send
  // the file to quarantine.
  auto version = version_to_migrate(db);
  if (!version)
    return std::unexpected(std::move(version.error()));
  if (!*version)
    return {};
  return write_schema(db, home, **version);
}

std::expected<void, InitDbError> init_db() {
  auto path = db_path();
  if (!path)
    return fail(path.error(), true);
  auto home = environment::app_home_dir();
  if (!home)
    return fail(home.error(), false);
  return init_db_in(path->parent_path());
}

} // namespace desktop::db
