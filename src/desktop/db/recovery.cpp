#include "desktop/db/recovery.hpp"

#include <system_error>

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/utc_stamp.hpp"
#include "desktop/environment/env.hpp"
#include "platform/fs/rename_no_replace.hpp"

namespace desktop::db {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::db::recovery";

} // namespace

const base::codec::RecordDesc& describe(base::codec::Tag<RecoveryNotice>) {
  static const base::codec::RecordDesc desc = base::codec::record<RecoveryNotice>(
      "RecoveryNotice",
      {
          base::codec::field<&RecoveryNotice::at>("at"),
          base::codec::field<&RecoveryNotice::quarantine_dir>("quarantineDir"),
          base::codec::field<&RecoveryNotice::reason>("reason"),
      },
      kTarget);
  return desc;
}

std::string QuarantineFolderFailed::message() const {
  return fmt::format("Create quarantine dir {}: {}", folder.string(), error.message());
}

std::string QuarantineMoveFailed::message() const {
  return fmt::format("Move {} → {}: {}", from.string(), to.string(), error.message());
}

std::expected<Quarantine, QuarantineError>
quarantine_database_at(const std::filesystem::path& db_file) {
  namespace fs = std::filesystem;
  fs::path parent = db_file.parent_path();
  if (parent.empty())
    return std::unexpected(QuarantineNoParent{});
  fs::path folder = parent / ("recovery-" + format_utc_stamp(base::time::clock().now()));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec)
    return std::unexpected(QuarantineFolderFailed{folder, ec});
  if (!db_file.has_filename())
    return std::unexpected(QuarantineNoFileName{});
  std::string name = db_file.filename().string();
  Quarantine result{folder, 0};
  for (std::string_view suffix : {"", "-wal", "-shm"}) {
    fs::path source = parent / (name + std::string(suffix));
    std::error_code exists_ec;
    (void)fs::symlink_status(source, exists_ec);
    if (exists_ec)
      continue;
    fs::path destination = folder / source.filename();
    // An earlier recovery in the same second left its files in this folder: never move over
    // them, or that quarantined database would be lost.
    std::error_code move_ec = platform::rename_no_replace(source, destination);
    if (move_ec)
      return std::unexpected(QuarantineMoveFailed{source, destination, move_ec});
    ++result.moved;
  }
  base::log::info(kTarget, "Quarantined {} database file(s) to {}", result.moved, folder.string());
  return result;
}

void write_recovery_notice_at(const std::filesystem::path& db_file,
                              const std::filesystem::path& quarantine_folder) {
  RecoveryNotice notice{base::time::now_rfc3339(),
                        base::text::path_to_utf8_lossy(quarantine_folder), "database_reset"};
  std::string text = base::codec::write_compact(notice);
  auto db = open_db_at(db_file);
  if (!db) {
    base::log::warn(kTarget, "Could not open DB to persist recovery notice: {}",
                    db.error().message);
    return;
  }
  if (auto set = meta_set(*db, kPendingRecoveryNoticeKey, text); !set)
    base::log::warn(kTarget, "Failed to persist recovery notice: {}", set.error().message);
}

std::expected<bool, AppError> init_db_with_recovery_in(const std::filesystem::path& home) {
  auto first = init_db_in(home);
  if (first)
    return false;
  const AppError& cause = first.error().error;

  if (first.error().environmental) {
    base::log::error(kTarget,
                     "Database initialization failed for an environmental reason: {}. The "
                     "database was left untouched — this is the host refusing the I/O, not a "
                     "damaged file. Check that ~/.brackenfold is writable, on a local "
                     "filesystem, and that the disk is not full.",
                     cause.message);
    return std::unexpected(cause);
  }

  auto db_file = home / kDbFileName;
  {
    auto guard = open_db_at(db_file);
    if (guard) {
      auto version = read_schema_version(*guard);
      if (version && *version > kCurrentSchemaVersion) {
        base::log::error(kTarget,
                         "Database is newer than this app build (downgrade); refusing to reset "
                         "it. Reinstall the newer version or remove ~/.brackenfold/projects.db "
                         "to start fresh. Cause: {}",
                         cause.message);
        return std::unexpected(cause);
      }
    }
  }

  base::log::error(kTarget,
                   "Database initialization failed: {}. Attempting recovery by quarantining the "
                   "existing database and recreating it.",
                   cause.message);
  auto quarantine = quarantine_database_at(db_file);
  if (!quarantine) {
    base::log::error(kTarget,
                     "Recovery aborted — could not quarantine database files: {}. Leaving the "
                     "original database in place.",
                     quarantine.error().message());
    return std::unexpected(cause);
  }

  auto second = init_db_in(home);
  if (!second) {
    base::log::error(kTarget,
                     "Database recovery failed: re-creating the schema after quarantine still "
                     "errored: {}. Quarantined files are at {}.",
                     second.error().error.message, quarantine->folder.string());
    return std::unexpected(second.error().error);
  }
  base::log::warn(kTarget,
                  "Database recovered: the previous database could not be migrated and was "
                  "quarantined at {}. A fresh database was created; local-only state will "
                  "repopulate from sync.",
                  quarantine->folder.string());
  write_recovery_notice_at(db_file, quarantine->folder);
  return true;
}

std::expected<bool, AppError> init_db_with_recovery() {
  auto home = environment::app_home_dir();
  if (!home) {
    base::log::error(kTarget,
                     "Database initialization failed for an environmental reason: {}. The "
                     "database was left untouched — this is the host refusing the I/O, not a "
                     "damaged file. Check that ~/.brackenfold is writable, on a local "
                     "filesystem, and that the disk is not full.",
                     home.error().message);
    return std::unexpected(home.error());
  }
  return init_db_with_recovery_in(*home);
}

} // namespace desktop::db
