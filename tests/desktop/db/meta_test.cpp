#include "desktop/db/meta.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "db_fixture.hpp"

namespace desktop::db {
namespace {

using testing::DbTest;
using ::testing::UnorderedElementsAre;

using MetaTest = DbTest;

std::int64_t count(Connection& db, std::string_view table) {
  auto stmt = db.prepare(fmt::format("SELECT COUNT(*) FROM {}", table));
  EXPECT_TRUE(*stmt->step());
  return stmt->raw_int64(0);
}

TEST_F(MetaTest, GetSetDeleteAndScan) {
  auto db = ready_db();
  EXPECT_EQ(*meta_get(db, "never"), std::nullopt);
  EXPECT_TRUE(meta_delete(db, "never"));
  ASSERT_TRUE(meta_set(db, "k", "one"));
  ASSERT_TRUE(meta_set(db, "k", "two"));
  EXPECT_EQ(*meta_get(db, "k"), "two");
  EXPECT_EQ(count(db, "meta"), 2); // k and schema_version

  ASSERT_TRUE(meta_set(db, "deleted_remote_project:r1", "u1"));
  ASSERT_TRUE(meta_set(db, "last_user_id", "u1"));
  EXPECT_THAT(*meta_keys_with_value(db, "u1"),
              UnorderedElementsAre("deleted_remote_project:r1", "last_user_id"));
  EXPECT_TRUE(meta_keys_with_value(db, "nobody")->empty());
  ASSERT_TRUE(meta_delete(db, "k"));
  EXPECT_EQ(*meta_get(db, "k"), std::nullopt);
}

TEST_F(MetaTest, BooleansAreTrueOnlyForTheExactText) {
  auto db = ready_db();
  struct Case {
    std::optional<std::string> stored;
    bool fallback;
    bool expected;
  };
  for (const auto& c :
       {Case{std::nullopt, true, true}, Case{std::nullopt, false, false}, Case{"true", false, true},
        Case{"false", true, false}, Case{"TRUE", true, false}, Case{"1", true, false},
        Case{" true", true, false}, Case{"", true, false}}) {
    if (c.stored)
      ASSERT_TRUE(meta_set(db, "flag", *c.stored));
    else
      ASSERT_TRUE(meta_delete(db, "flag"));
    EXPECT_EQ(*meta_get_bool(db, "flag", c.fallback), c.expected)
        << c.stored.value_or("<absent>") << " default " << c.fallback;
  }
}

TEST_F(MetaTest, CreateIfMissingKeepsTheFirstValueAcrossConnections) {
  ready_db();
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      auto db = open_db_at(db_file());
      auto value = meta_get_or_insert(*db, "remote_api_token", "token-" + std::to_string(i));
      seen[i] = value ? *value : "error: " + value.error().message;
    });
  for (auto& t : threads)
    t.join();
  EXPECT_TRUE(seen[0].starts_with("token-"));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[0]), 8);
}

TEST_F(MetaTest, AccountSwitchClearsTeamCachesOnlyForAnotherAccount) {
  auto db = ready_db();
  auto fill = [&] {
    ASSERT_TRUE(db.execute(
        "INSERT OR REPLACE INTO shared_project_cache (id, organization_slug, name, updated_at, "
        "cached_at) VALUES ('t1', 'org', 'Team', 't', 't')"));
    ASSERT_TRUE(db.execute(
        "INSERT OR REPLACE INTO team_project_drafts VALUES ('t1', 'org', 'team', '{}', 't')"));
    ASSERT_TRUE(db.execute(
        "INSERT OR REPLACE INTO projects (id, name, houdini_version, last_used, created_at, "
        "updated_at, user_id) VALUES ('p1', 'Mine', '20.5', 't', 't', 't', 'A')"));
  };
  fill();
  auto log = testing::LogCapture::install();
  constexpr std::string_view kSwitched =
      "Account switch detected — cleared shared project cache and team drafts";
  ASSERT_TRUE(handle_account_switch(db, "A")); // first sign-in
  EXPECT_EQ(count(db, "shared_project_cache"), 1);
  EXPECT_EQ(*meta_get(db, "last_user_id"), "A");
  ASSERT_TRUE(handle_account_switch(db, "A")); // same account
  EXPECT_EQ(count(db, "team_project_drafts"), 1);
  EXPECT_TRUE(log->lines().empty()) << log->dump();
  ASSERT_TRUE(handle_account_switch(db, "B"));
  EXPECT_TRUE(log->has("brackenfold_desktop_lib::db", base::log::Level::Info, kSwitched))
      << log->dump();
  EXPECT_EQ(count(db, "shared_project_cache"), 0);
  EXPECT_EQ(count(db, "team_project_drafts"), 0);
  EXPECT_EQ(count(db, "projects"), 1);
  EXPECT_EQ(*meta_get(db, "last_user_id"), "B");

  // A failed clear keeps the old id so that the next sign-in tries again.
  ASSERT_TRUE(db.execute_batch("DROP TABLE team_project_drafts"));
  auto failed = handle_account_switch(db, "C");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message,
            "Failed to clear caches on account switch: no such table: team_project_drafts");
  EXPECT_EQ(*meta_get(db, "last_user_id"), "B");
}

TEST_F(MetaTest, FailuresNameTheKey) {
  auto db = ready_db();
  ASSERT_TRUE(db.execute_batch("DROP TABLE meta"));
  EXPECT_EQ(meta_get(db, "k").error().message, "Failed to read meta key 'k': no such table: meta");
  EXPECT_EQ(meta_set(db, "k", "v").error().message,
            "Failed to set meta key 'k': no such table: meta");
  EXPECT_EQ(meta_delete(db, "k").error().message,
            "Failed to delete meta key 'k': no such table: meta");
  EXPECT_EQ(meta_keys_with_value(db, "v").error().message,
            "Failed to prepare meta scan: no such table: meta");
}

} // namespace
} // namespace desktop::db
