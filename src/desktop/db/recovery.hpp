// Start-up's way through a database that cannot be initialised: a damaged or unmigratable file
// is moved into a time-stamped quarantine folder and a fresh one is created, with a one-time
// notice for the front-end. Environmental failures and downgrades leave the file alone.
#pragma once

#include "base/error/error_family.hpp"
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "base/codec/descriptor.hpp"
#include "desktop/db/mod.hpp"

namespace desktop::db {

// The one-time notice for the front-end after a recovery, kept under
// "pending_recovery_notice" as compact JSON.
struct RecoveryNotice {
  std::string at;             // RFC 3339 UTC, "+00:00"
  std::string quarantine_dir; // where the old files went
  std::string reason;         // "database_reset"
};

const base::codec::RecordDesc& describe(base::codec::Tag<RecoveryNotice>);

struct Quarantine {
  std::filesystem::path folder;
  std::size_t moved = 0;
};

// Why the database files could not be set aside.
struct QuarantineNoParent {
  std::string message() const { return "Database path has no parent directory"; }
};
struct QuarantineNoFileName {
  std::string message() const { return "Database path has no file name"; }
};
struct QuarantineFolderFailed {
  std::filesystem::path folder;
  std::error_code error;
  std::string message() const;
};
struct QuarantineMoveFailed {
  std::filesystem::path from;
  std::filesystem::path to;
  std::error_code error;
  std::string message() const;
};
using QuarantineError = base::ErrorFamily<QuarantineNoParent, QuarantineNoFileName,
                                          QuarantineFolderFailed, QuarantineMoveFailed>;

// Moves projects.db and its "-wal" and "-shm" companions from `db_file`'s folder into
// "recovery-<stamp>" beside them.
std::expected<Quarantine, QuarantineError>
quarantine_database_at(const std::filesystem::path& db_file);

// Stores the notice {at, quarantineDir, reason} under "pending_recovery_notice" of the fresh
// database `db_file`; failures are logged.
void write_recovery_notice_at(const std::filesystem::path& db_file,
                              const std::filesystem::path& quarantine_folder);

// true when the database had to be quarantined and recreated, false when it was fine.
std::expected<bool, AppError> init_db_with_recovery_in(const std::filesystem::path& home);
std::expected<bool, AppError> init_db_with_recovery();

} // namespace desktop::db
