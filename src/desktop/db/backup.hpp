// What a schema rebuild carries across: the rows of the kept tables read out by column name,
// the JSON backup file written beside the database before anything is dropped, the restores
// that insert the rows again under the current schema, and the pruning of old backups.
#pragma once

#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "desktop/db/mod.hpp"

namespace desktop::db {

using RowObject = nlohmann::json; // one object, a member per column of the old table
using Rows = std::vector<RowObject>;

inline constexpr std::string_view kBackupPrefix = "pre-migration-backup-";
inline constexpr long long kBackupRetentionSecs = 2592000;

// The rows of `table` as the file defines it; a table the file lacks gives no rows.
std::expected<Rows, AppError> dump_table_rows(Connection& db, std::string_view table);

struct DumpedTables {
  Rows projects;
  Rows managed_installations;
  Rows dev_packages;
  Rows local_packages;
  Rows launch_editions;
  Rows meta;
};

// Writes "pre-migration-backup-<stamp>-v<version>.json" into `folder` and returns its path.
std::expected<std::filesystem::path, AppError>
write_pre_migration_backup(const std::filesystem::path& folder, int from_version,
                           const DumpedTables& tables);

// Deletes the backups in `folder` whose time (from the name, else the modification time) is
// more than 30 days old. Failures are logged, never returned.
void prune_stale_backups(const std::filesystem::path& folder);

std::expected<void, AppError> restore_projects(Connection& db, const Rows& rows);
std::expected<void, AppError> restore_managed_installations(Connection& db, const Rows& rows);
std::expected<void, AppError> restore_dev_packages(Connection& db, const Rows& rows);
std::expected<void, AppError> restore_local_packages(Connection& db, const Rows& rows);
std::expected<void, AppError> restore_launch_editions(Connection& db, const Rows& rows);
std::expected<void, AppError> restore_meta(Connection& db, const Rows& rows);

} // namespace desktop::db
