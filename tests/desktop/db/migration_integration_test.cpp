// A migration while other programs use the file: their lock is waited out or leaves the file
// where it is, their writes are kept, and two start-ups migrating at once rebuild once.
#include <gmock/gmock.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "db_fixture.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "fakes/test_time.hpp"
#include "legacy_db.hpp"

namespace desktop::db {
namespace {

using testing::DbTest;

class MigrationRaceTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    std::filesystem::create_directories(home_);
  }

  // A version-30 file on the write-ahead log, with `projects` rows to make the rebuild last.
  void make_legacy_30(int projects = 0) {
    auto db = open_db_at(db_file());
    ASSERT_TRUE(db->execute_batch("PRAGMA journal_mode=WAL;"));
    ASSERT_TRUE(db->execute_batch(testing::legacy_schema(30)));
    ASSERT_TRUE(db->execute_batch("BEGIN"));
    for (int i = 0; i < projects; ++i)
      ASSERT_TRUE(db->execute("INSERT INTO projects (id, name, houdini_version, last_used, "
                              "created_at, updated_at) VALUES (?1, ?1, '20.5', 't', 't', 't')",
                              fmt::format("p{:05}", i)));
    ASSERT_TRUE(db->execute_batch("COMMIT"));
  }

  bool has_recovery_folder() {
    for (const auto& entry : std::filesystem::directory_iterator(home_))
      if (entry.path().filename().string().starts_with("recovery-"))
        return true;
    return false;
  }
};

TEST_F(MigrationRaceTest, AWriteLockHeldByAnotherProgramLeavesTheFileInPlace) {
  make_legacy_30();
  auto holder = open_db_at(db_file());
  ASSERT_TRUE(holder->execute_batch("BEGIN IMMEDIATE; INSERT INTO meta VALUES ('held', 'x');"));
  auto refused = init_db_with_recovery_in(home_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Drop tables: database is locked");
  EXPECT_FALSE(has_recovery_folder());

  // Once the other program is done, the next start migrates and keeps what it wrote.
  ASSERT_TRUE(holder->execute_batch("COMMIT"));
  auto migrated = init_db_with_recovery_in(home_);
  ASSERT_TRUE(migrated) << migrated.error().message;
  EXPECT_FALSE(*migrated);
  auto db = open_db_at(db_file());
  EXPECT_EQ(*read_schema_version(*db), 35);
  EXPECT_EQ(*meta_get(*db, "held"), "x");
}

TEST_F(MigrationRaceTest, AReadOnlyFileIsLeftInPlace) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes read-only files";
  make_legacy_30();
  std::filesystem::permissions(db_file(), std::filesystem::perms(0444));
  auto refused = init_db_with_recovery_in(home_);
  std::filesystem::permissions(db_file(), std::filesystem::perms(0644));
  ASSERT_FALSE(refused);
  EXPECT_FALSE(has_recovery_folder());
  auto db = open_db_at(db_file());
  EXPECT_EQ(*read_schema_version(*db), 30);
}

TEST_F(MigrationRaceTest, WritesOfAnotherProgramDuringTheMigrationAreKept) {
  make_legacy_30(3000);
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::vector<std::string> acknowledged;
  std::thread writer([&] {
    auto db = open_db_at(db_file());
    for (int i = 0; !stop; ++i) {
      std::string key = fmt::format("w-{:06}", i);
      if (db->execute("INSERT INTO meta (key, value) VALUES (?1, 'x')", key)) {
        acknowledged.push_back(key);
        ++written;
      }
      // A program that writes without a pause would starve any other writer of the lock; on a
      // busy machine each write holds it longer, so the pause grows with the test waits.
      std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(500) *
                                  fakes::time_scale());
    }
  });
  while (written < 20)
    std::this_thread::yield();
  auto migrated = init_db_in(home_);
  const int after = written + 20;
  while (written < after)
    std::this_thread::yield();
  stop = true;
  writer.join();
  ASSERT_TRUE(migrated) << migrated.error().error.message;

  auto db = open_db_at(db_file());
  EXPECT_EQ(*read_schema_version(*db), 35);
  std::vector<std::string> lost;
  for (const auto& key : acknowledged)
    if (!meta_get(*db, key).value_or(std::nullopt))
      lost.push_back(key);
  EXPECT_THAT(lost, ::testing::IsEmpty()) << "of " << acknowledged.size() << " acknowledged";
}

TEST_F(MigrationRaceTest, TwoStartUpsMigratingAtOnceRebuildOnce) {
  // The second start-up waits out the rebuild within the program's own busy time, which does
  // not grow on a slow machine: the file shrinks by the factor instead, so that the rebuild
  // lasts about as long on any machine.
  make_legacy_30(static_cast<int>(2000 / fakes::time_scale()));
  auto log = testing::LogCapture::install();
  std::atomic<bool> go{false};
  std::expected<void, InitDbError> results[2];
  std::vector<std::thread> starts;
  for (auto& result : results)
    starts.emplace_back([&] {
      while (!go)
        std::this_thread::yield();
      result = init_db_in(home_);
    });
  go = true;
  for (auto& start : starts)
    start.join();
  for (const auto& result : results)
    ASSERT_TRUE(result) << result.error().error.message;
  int backups = 0;
  for (const auto& line : log->lines())
    backups += line.message.starts_with("Pre-migration backup (from v30)");
  EXPECT_EQ(backups, 1);
  auto db = open_db_at(db_file());
  EXPECT_EQ(*read_schema_version(*db), 35);
}

} // namespace
} // namespace desktop::db
