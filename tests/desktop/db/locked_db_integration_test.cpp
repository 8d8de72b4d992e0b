// A database locked by another process during start-up: a short lock is waited out, a long
// one is the host's refusal and leaves the file where it is.
#include <gmock/gmock.h>

#include <thread>

#include "db_fixture.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"

namespace desktop::db {
namespace {

using testing::DbTest;

class LockedDbTest : public DbTest {
protected:
  // A current file still on the rollback journal, as one that never switched to WAL.
  Connection make_locked() {
    std::filesystem::create_directories(home_);
    auto db = open_db_at(db_file());
    EXPECT_TRUE(db->execute_batch(kSchemaSql));
    EXPECT_TRUE(meta_set(*db, "schema_version", "35"));
    EXPECT_TRUE(db->execute_batch("BEGIN EXCLUSIVE; INSERT INTO meta VALUES ('held', 'x');"));
    return std::move(*db);
  }
};

TEST_F(LockedDbTest, AShortLockIsWaitedOut) {
  Connection holder = make_locked();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(holder.execute_batch("COMMIT"));
  });
  auto recovered = init_db_with_recovery_in(home_);
  release.join();
  ASSERT_TRUE(recovered) << recovered.error().message;
  EXPECT_FALSE(*recovered);
}

TEST_F(LockedDbTest, ALongLockLeavesTheFileInPlace) {
  Connection holder = make_locked();
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_FALSE(recovered);
  EXPECT_EQ(recovered.error().message, "Failed to read schema_version: database is locked");
  for (const auto& entry : std::filesystem::directory_iterator(home_))
    EXPECT_FALSE(entry.path().filename().string().starts_with("recovery-")) << entry.path();
  ASSERT_TRUE(holder.execute_batch("COMMIT"));
  auto db = open_db_at(db_file());
  EXPECT_EQ(*meta_get(*db, "held"), "x");
}

} // namespace
} // namespace desktop::db
