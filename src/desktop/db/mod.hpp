// The database file `projects.db`: where it lives, how an operation opens its connection, the
// schema every fresh file receives, and the rows of managed Houdini installations.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/db/sqlite/sqlite.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::db {

using Connection = sqlite::Connection;

inline constexpr std::string_view kDbFileName = "projects.db";
inline constexpr int kBusyTimeoutMs = 5000;

// The eight tables and their indexes; only CREATE ... IF NOT EXISTS, so running it again on a
// complete file changes nothing. It produces schema version 35.
extern const std::string_view kSchemaSql;

// ~/.brackenfold/projects.db.
std::expected<std::filesystem::path, AppError> db_path();

// A connection to `projects.db` for one operation: read-write, created when missing, busy
// time-out 5000 ms. The schema is prepared once at start-up by init_db.
std::expected<Connection, AppError> open_db();
// The same for a database file given by path.
std::expected<Connection, AppError> open_db_at(const std::filesystem::path& file);

struct ManagedInstallation {
  std::string id;
  std::string version;
  std::string build_number;
  std::string platform;
  std::string installed_at;

  bool operator==(const ManagedInstallation&) const = default;
};

std::expected<void, AppError> insert_managed_installation(Connection& db, std::string_view id,
                                                          std::string_view version,
                                                          std::string_view build_number,
                                                          std::string_view platform);
// Newest first.
std::expected<std::vector<ManagedInstallation>, AppError>
list_managed_installations(Connection& db);
std::expected<void, AppError> delete_managed_installation(Connection& db, std::string_view id);

} // namespace desktop::db
