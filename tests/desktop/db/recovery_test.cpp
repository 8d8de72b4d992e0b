#include "desktop/db/recovery.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "db_fixture.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/migration.hpp"
#include "legacy_db.hpp"

namespace desktop::db {
namespace {

using base::log::Level;
using testing::DbTest;
using testing::FixedClock;
using ::testing::HasSubstr;
using testing::LogCapture;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::db::recovery";

class RecoveryTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    base::time::set_clock_for_testing(&clock_);
    std::filesystem::create_directories(home_);
    log_ = LogCapture::install();
  }

  std::filesystem::path quarantine() const { return home_ / "recovery-20250601T120000Z"; }

  void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  FixedClock clock_{testing::at("2025-06-01T12:00:00Z")};
  std::shared_ptr<LogCapture> log_;
};

TEST_F(RecoveryTest, HealthyAndMissingDatabasesNeedNoRecovery) {
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_TRUE(recovered);
  EXPECT_FALSE(*recovered);
  recovered = init_db_with_recovery_in(home_);
  ASSERT_TRUE(recovered);
  EXPECT_FALSE(*recovered);
  EXPECT_FALSE(std::filesystem::exists(quarantine()));
}

TEST_F(RecoveryTest, ADamagedFileIsQuarantinedWithANotice) {
  write_file(db_file(), "this is not a database, just bytes that fill a page or so......");
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_TRUE(recovered) << recovered.error().message;
  EXPECT_TRUE(*recovered);
  EXPECT_TRUE(std::filesystem::exists(quarantine() / "projects.db"));
  EXPECT_TRUE(log_->has(kTarget, Level::Error,
                        "Database initialization failed: Failed to read schema_version: file is "
                        "not a database. Attempting recovery by quarantining the existing "
                        "database and recreating it."))
      << log_->dump();
  EXPECT_TRUE(log_->has(kTarget, Level::Warn,
                        "Database recovered: the previous database could not be migrated and was "
                        "quarantined at " +
                            quarantine().string() +
                            ". A fresh database was created; local-only state will repopulate "
                            "from sync."));

  auto db = open_db_at(db_file());
  EXPECT_EQ(*read_schema_version(*db), 35);
  auto notice = meta_get(*db, "pending_recovery_notice");
  ASSERT_TRUE(notice && *notice);
  EXPECT_EQ(**notice, "{\"at\":\"2025-06-01T12:00:00+00:00\",\"quarantineDir\":\"" +
                          quarantine().string() + "\",\"reason\":\"database_reset\"}");
}

TEST_F(RecoveryTest, QuarantineMovesTheFileAndItsCompanions) {
  for (auto name : {"projects.db", "projects.db-wal", "projects.db-shm", "projects.db-journal"})
    write_file(home_ / name, name);
  auto moved = quarantine_database_at(db_file());
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(moved->moved, 3u);
  EXPECT_EQ(moved->folder, quarantine());
  for (auto name : {"projects.db", "projects.db-wal", "projects.db-shm"})
    EXPECT_TRUE(std::filesystem::exists(quarantine() / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(home_ / "projects.db-journal"));
  EXPECT_TRUE(log_->has(kTarget, Level::Info,
                        "Quarantined 3 database file(s) to " + quarantine().string()));

  // With nothing left to move the folder is still made and the count is 0.
  clock_.advance(std::chrono::seconds(1));
  moved = quarantine_database_at(db_file());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->moved, 0u);
}

TEST_F(RecoveryTest, AFailedMoveKeepsWhatMoved) {
  for (auto name : {"projects.db", "projects.db-wal", "projects.db-shm"})
    write_file(home_ / name, name);
  // A non-empty folder in the way of the "-wal" file cannot be renamed over.
  std::filesystem::create_directories(quarantine() / "projects.db-wal" / "occupied");
  auto moved = quarantine_database_at(db_file());
  ASSERT_FALSE(moved);
  EXPECT_TRUE(
      moved.error().message().starts_with("Move " + (home_ / "projects.db-wal").string() + " → " +
                                          (quarantine() / "projects.db-wal").string() + ": "))
      << moved.error().message();
  EXPECT_TRUE(std::filesystem::exists(quarantine() / "projects.db"));
  EXPECT_TRUE(std::filesystem::exists(home_ / "projects.db-wal"));
  EXPECT_TRUE(std::filesystem::exists(home_ / "projects.db-shm"));
}

TEST_F(RecoveryTest, ASecondQuarantineInTheSameSecondNeverReplacesTheFirst) {
  write_file(db_file(), "first damaged database");
  ASSERT_TRUE(quarantine_database_at(db_file()));
  write_file(db_file(), "second damaged database");
  auto moved = quarantine_database_at(db_file());
  ASSERT_FALSE(moved);
  EXPECT_TRUE(moved.error().message().starts_with("Move " + db_file().string() + " → " +
                                                  (quarantine() / "projects.db").string() + ": "))
      << moved.error().message();
  std::ifstream first(quarantine() / "projects.db", std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "first damaged database");
  EXPECT_TRUE(std::filesystem::exists(db_file()));
}

TEST_F(RecoveryTest, AFailedQuarantineReportsTheFirstErrorAndLeavesTheFile) {
  {
    auto db = open_db_at(db_file());
    ASSERT_TRUE(db->execute_batch(testing::legacy_schema(20)));
  }
  write_file(quarantine(), "a file where the quarantine folder should go");
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_FALSE(recovered);
  EXPECT_THAT(recovered.error().message, HasSubstr("Schema v20 is no longer supported"));
  EXPECT_TRUE(std::filesystem::exists(db_file()));
  bool aborted = false;
  for (const auto& line : log_->lines())
    aborted |= line.message.starts_with(
        "Recovery aborted — could not quarantine database files: Create quarantine dir " +
        quarantine().string() + ": ");
  EXPECT_TRUE(aborted) << log_->dump();
}

TEST_F(RecoveryTest, OnlyTheFilesPresentMove) {
  {
    auto db = open_db_at(db_file());
    ASSERT_TRUE(db->execute_batch(testing::legacy_schema(20)));
  }
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_TRUE(recovered);
  EXPECT_TRUE(*recovered);
  EXPECT_TRUE(
      log_->has(kTarget, Level::Info, "Quarantined 1 database file(s) to " + quarantine().string()))
      << log_->dump();
}

TEST_F(RecoveryTest, NewerDatabaseIsLeftInPlace) {
  {
    auto db = open_db_at(db_file());
    ASSERT_TRUE(db->execute_batch(kSchemaSql));
    ASSERT_TRUE(meta_set(*db, "schema_version", "40"));
    ASSERT_TRUE(meta_set(*db, "keep", "me"));
  }
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_FALSE(recovered);
  EXPECT_THAT(recovered.error().message, HasSubstr("Database schema version 40 is newer"));
  EXPECT_FALSE(std::filesystem::exists(quarantine()));
  auto db = open_db_at(db_file());
  EXPECT_EQ(*meta_get(*db, "keep"), "me");
  EXPECT_TRUE(log_->has(
      kTarget, Level::Error,
      "Database is newer than this app build (downgrade); refusing to reset it. Reinstall the "
      "newer version or remove ~/.brackenfold/projects.db to start fresh. Cause: " +
          recovered.error().message));
}

TEST_F(RecoveryTest, EnvironmentalFailureLeavesEverythingAlone) {
  std::filesystem::remove_all(home_);
  write_file(home_, "a file where the folder should be");
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_FALSE(recovered);
  EXPECT_THAT(recovered.error().message, HasSubstr("Failed to create database directory"));
  EXPECT_TRUE(std::filesystem::is_regular_file(home_));
  ASSERT_EQ(log_->lines().size(), 1u);
  EXPECT_THAT(log_->lines()[0].message,
              HasSubstr("Database initialization failed for an environmental reason: Failed to "
                        "create database directory"));
}

TEST_F(RecoveryTest, ASecondRecoveryReplacesTheNotice) {
  write_file(db_file(), "garbage garbage garbage garbage garbage garbage garbage garbage");
  ASSERT_TRUE(*init_db_with_recovery_in(home_));
  {
    auto db = open_db_at(db_file());
    ASSERT_TRUE(meta_set(*db, "schema_version", "1"));
  }
  clock_.advance(std::chrono::seconds(5));
  ASSERT_TRUE(*init_db_with_recovery_in(home_));
  auto db = open_db_at(db_file());
  auto notice = nlohmann::json::parse(**meta_get(*db, "pending_recovery_notice"));
  EXPECT_EQ(notice["at"], "2025-06-01T12:00:05+00:00");
  EXPECT_EQ(notice["quarantineDir"], (home_ / "recovery-20250601T120005Z").string());
}

} // namespace
} // namespace desktop::db
