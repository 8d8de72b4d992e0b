// Making `projects.db` ready at start-up: create the file and schema, switch to WAL, prune old
// backups, and gate on the stored schema version (accept, refuse, or rebuild an older one).
#pragma once

#include <expected>
#include <filesystem>

#include "desktop/db/mod.hpp"

namespace desktop::db {

inline constexpr int kCurrentSchemaVersion = 35;
inline constexpr int kMinSupportedSchemaVersion = 27;

struct InitDbError {
  AppError error;
  // The host refused the I/O (no home, no folder, SQLite could not open the file for a reason
  // of the environment, another program holds the write lock, the file is read-only, the disk
  // is full, the pre-migration backup cannot be written): recovery must leave the file alone.
  bool environmental = false;
};

// init_db for the application folder `home` (the database is home/projects.db, backups go
// beside it).
std::expected<void, InitDbError> init_db_in(const std::filesystem::path& home);
// init_db for ~/.brackenfold.
std::expected<void, InitDbError> init_db();

// The stored "schema_version"; 0 for a file that never had the schema.
std::expected<int, AppError> read_schema_version(Connection& db);

} // namespace desktop::db
