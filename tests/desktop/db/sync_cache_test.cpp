#include "desktop/db/sync_cache.hpp"

#include <gmock/gmock.h>

#include "db_fixture.hpp"

namespace desktop::db {
namespace {

using testing::at;
using testing::DbTest;
using ::testing::ElementsAre;
using testing::FixedClock;
using ::testing::StartsWith;

class SyncCacheTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    base::time::set_clock_for_testing(&clock_);
    db_ = ready_db();
  }

  static TeamProject team(std::string id, std::string name, std::int32_t version = 1) {
    TeamProject p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.version = version;
    return p;
  }

  struct Local {
    std::int64_t packages_synced;
    std::optional<std::string> error;
    std::optional<std::string> last_used;
    std::optional<std::int64_t> sort_order;
    std::string organization;
    std::string updated_at;
    std::string cached_at;
  };
  Local local(std::string_view id) {
    auto stmt = db_.prepare(
        "SELECT packages_synced, packages_sync_error, last_used, sort_order, organization_slug, "
        "updated_at, cached_at FROM shared_project_cache WHERE id = ?1");
    (void)stmt->bind(1, id);
    EXPECT_TRUE(*stmt->step()) << id;
    return {stmt->raw_int64(0),       *stmt->optional_text(1), *stmt->optional_text(2),
            *stmt->optional_int64(3), stmt->raw_text(4),       stmt->raw_text(5),
            stmt->raw_text(6)};
  }

  std::vector<std::string> org_ids(std::string_view org) {
    auto listed = list_cached_projects_for_org(db_, org);
    EXPECT_TRUE(listed);
    std::vector<std::string> ids;
    for (const auto& p : *listed)
      ids.push_back(p.id);
    return ids;
  }

  FixedClock clock_{at("2025-05-05T05:05:05Z")};
  Connection db_;
};

TEST_F(SyncCacheTest, WriteAndReadBack) {
  TeamProject p = team("t1", "Alpha", 3);
  p.team_name = "FX";
  p.team_slug = "fx";
  p.organization_slug = "ignored";
  p.platform = Platform::Linux;
  p.env_vars = EnvVars{{"A", "1"}};
  p.env_var_methods = EnvVarMethods{{"A", EnvVarMethod::Append}};
  p.package_ids = std::vector<std::string>{"a/b"};
  p.disabled_package_ids = {"a/b"};
  p.disabled_env_vars = {"A"};
  p.sort_order = 2;
  p.updated_at = "2025-01-01T00:00:00Z";
  ASSERT_TRUE(upsert_cache(db_, {p, team("t2", "Beta")}, "studio"));
  auto cached = get_cached_shared_project(db_, "t1");
  ASSERT_TRUE(cached) << cached.error().message;
  SharedProjectCache expected{.id = "t1",
                              .organization_slug = "studio",
                              .team_name = "FX",
                              .team_slug = "fx",
                              .name = "Alpha",
                              .description = std::nullopt,
                              .houdini_version = std::nullopt,
                              .platform = Platform::Linux,
                              .houdini_path = std::nullopt,
                              .scene_path = std::nullopt,
                              .hip_path = std::nullopt,
                              .env_vars = {{"A", "1"}},
                              .env_var_methods = {{"A", EnvVarMethod::Append}},
                              .package_ids = {"a/b"},
                              .disabled_package_ids = {"a/b"},
                              .disabled_env_vars = {"A"},
                              .banner_url = std::nullopt,
                              .splash_url = std::nullopt,
                              .version = 3,
                              .packages_synced = false,
                              .packages_sync_error = std::nullopt,
                              .updated_at = "2025-01-01T00:00:00Z",
                              .cached_at = "2025-05-05T05:05:05+00:00",
                              .include_default_package = true,
                              .sort_order = 2};
  EXPECT_EQ(*cached, expected);
  auto beta = get_cached_shared_project(db_, "t2");
  EXPECT_EQ(beta->updated_at, "2025-05-05T05:05:05+00:00");
  // The second row's absent collections are empty, not the first row's.
  EXPECT_TRUE(beta->env_vars.empty());
  EXPECT_TRUE(beta->env_var_methods.empty());
  EXPECT_TRUE(beta->package_ids.empty());
  EXPECT_EQ(local("t2").cached_at, local("t1").cached_at);
  EXPECT_TRUE(upsert_cache(db_, {}, "studio"));
}

TEST_F(SyncCacheTest, PackageStateSurvivesOnlyTheSameVersionAndLastUsedAlways) {
  ASSERT_TRUE(upsert_cache(db_, {team("t", "T", 5)}, "org"));
  ASSERT_TRUE(set_cached_packages_synced(db_, "t", true, "warn"));
  ASSERT_TRUE(db_.execute("UPDATE shared_project_cache SET packages_synced = 2"));
  ASSERT_TRUE(touch_cached_project(db_, "t"));
  ASSERT_TRUE(write_cached_project_order(db_, {"t"}));

  struct Case {
    std::int32_t version;
    std::int64_t synced;
    std::optional<std::string> error;
  };
  for (const auto& c : {Case{5, 2, "warn"}, Case{6, 0, std::nullopt}, Case{5, 0, std::nullopt}}) {
    ASSERT_TRUE(upsert_cache(db_, {team("t", "T", c.version)}, "org"));
    auto row = local("t");
    EXPECT_EQ(row.packages_synced, c.synced) << c.version;
    EXPECT_EQ(row.error, c.error);
    EXPECT_EQ(row.last_used, "2025-05-05T05:05:05+00:00");
    EXPECT_EQ(row.sort_order, std::nullopt); // the server decides the order
  }
  ASSERT_TRUE(upsert_cache(db_, {team("fresh", "F")}, "org"));
  EXPECT_EQ(local("fresh").last_used, std::nullopt);
}

TEST_F(SyncCacheTest, EachRecordMeetsTheRowAsTheRecordsBeforeItLeftIt) {
  ASSERT_TRUE(upsert_cache(db_, {team("t", "T", 5), team("bad", "B")}, "org"));
  ASSERT_TRUE(set_cached_packages_synced(db_, "t", true, "warn"));
  ASSERT_TRUE(touch_cached_project(db_, "t"));
  ASSERT_TRUE(touch_cached_project(db_, "bad"));
  ASSERT_TRUE(db_.execute("UPDATE shared_project_cache SET version = 'x' WHERE id = 'bad'"));
  auto log = testing::LogCapture::install();

  // The second listing of "t" meets version 6, written by the first, not the stored 5.
  ASSERT_TRUE(upsert_cache(db_, {team("t", "T", 6), team("t", "T", 5), team("bad", "B")}, "org"));
  const Local t = local("t");
  EXPECT_EQ(t.packages_synced, 0);
  EXPECT_EQ(t.error, std::nullopt);
  EXPECT_EQ(t.last_used, "2025-05-05T05:05:05+00:00");
  // An unreadable old row costs only its own record what it would have kept.
  EXPECT_EQ(local("bad").last_used, std::nullopt);
  const auto lines = log->lines();
  ASSERT_EQ(lines.size(), 1u) << log->dump();
  EXPECT_EQ(lines[0].target, "brackenfold_desktop_lib::db::sync_cache");
  EXPECT_EQ(lines[0].level, base::log::Level::Warn);
  EXPECT_THAT(lines[0].message, StartsWith("shared_project_cache lookup failed for bad: "));
}

TEST_F(SyncCacheTest, StaleRowsGoOnlyForTheSyncedOrganization) {
  ASSERT_TRUE(upsert_cache(db_, {team("a", "A"), team("b", "B"), team("c", "C")}, "one"));
  ASSERT_TRUE(upsert_cache(db_, {team("x", "X")}, "two"));
  ASSERT_TRUE(delete_stale_cached_projects(db_, "one", {"a", "c"}));
  EXPECT_THAT(org_ids("one"), ElementsAre("a", "c"));
  EXPECT_THAT(org_ids("two"), ElementsAre("x"));
  ASSERT_TRUE(delete_stale_cached_projects(db_, "one", {}));
  EXPECT_TRUE(org_ids("one").empty());
  EXPECT_THAT(org_ids("two"), ElementsAre("x"));
}

TEST_F(SyncCacheTest, OrganizationListingOrder) {
  auto ordered = [](std::string id, std::string name, std::optional<std::int32_t> order) {
    TeamProject p = team(std::move(id), std::move(name));
    p.sort_order = order;
    return p;
  };
  ASSERT_TRUE(upsert_cache(db_,
                           {ordered("n1", "zeta", std::nullopt), ordered("five", "Five", 5),
                            ordered("alpha", "alpha", 0), ordered("beta", "Beta", 0),
                            ordered("n2", "Omega", std::nullopt)},
                           "org"));
  EXPECT_THAT(org_ids("org"), ElementsAre("beta", "alpha", "five", "n2", "n1"));
}

TEST_F(SyncCacheTest, UnreadableRowsAreLeftOutOfListsAndFailById) {
  ASSERT_TRUE(upsert_cache(db_, {team("good", "G"), team("bad", "B"), team("caps", "C")}, "org"));
  ASSERT_TRUE(db_.execute("UPDATE shared_project_cache SET env_vars = '{oops' WHERE id = 'bad'"));
  ASSERT_TRUE(
      db_.execute("UPDATE shared_project_cache SET platform = 'Windows', packages_synced = 2, "
                  "include_default_package = 2 WHERE id = 'caps'"));
  EXPECT_THAT(org_ids("org"), ElementsAre("caps", "good"));
  auto caps = get_cached_shared_project(db_, "caps");
  EXPECT_EQ(caps->platform, Platform::Windows);
  EXPECT_FALSE(caps->packages_synced);
  EXPECT_TRUE(caps->include_default_package);
  EXPECT_EQ(get_cached_shared_project(db_, "bad").error().message,
            "Shared project not found in cache: Conversion error from type Text at index: 11, "
            "Corrupt env_vars: key must be a string at line 1 column 2");
  EXPECT_EQ(get_cached_shared_project(db_, "none").error().message,
            "Shared project not found in cache: Query returned no rows");
  ASSERT_TRUE(db_.execute("UPDATE shared_project_cache SET platform = 'beos' WHERE id = 'caps'"));
  EXPECT_EQ(get_cached_shared_project(db_, "caps").error().message,
            "Shared project not found in cache: Conversion error from type Text at index: 7, "
            "Invalid platform 'beos' (expected macos | windows | linux)");
}

TEST_F(SyncCacheTest, VersionsChangesAndUnknownIds) {
  ASSERT_TRUE(upsert_cache(db_, {team("a", "A", 1), team("b", "B", 2)}, "org"));
  EXPECT_EQ(cached_shared_project_version(db_, "b"), 2);
  EXPECT_EQ(cached_shared_project_version(db_, "zz"), std::nullopt);
  std::vector<ProjectVersionInfo> versions = {{"c", 1, "t"}, {"a", 1, "t"}, {"b", 3, "t"}};
  EXPECT_THAT(changed_team_projects(db_, versions), ElementsAre("c", "b"));
  EXPECT_TRUE(changed_team_projects(db_, {{"a", 1, "t"}}).empty());
  EXPECT_TRUE(touch_cached_project(db_, "zz"));
  EXPECT_TRUE(set_cached_packages_synced(db_, "zz", true, std::nullopt));
  EXPECT_TRUE(write_cached_project_order(db_, {"zz"}));
  EXPECT_TRUE(write_cached_project_order(db_, {}));
}

TEST_F(SyncCacheTest, AFailedWriteKeepsTheEarlierRows) {
  ASSERT_TRUE(db_.execute_batch(
      "CREATE TRIGGER no_third BEFORE INSERT ON shared_project_cache WHEN NEW.id = 'c' BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END;"));
  auto failed = upsert_cache(db_, {team("a", "A"), team("b", "B"), team("c", "C")}, "org");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to cache project c: refused");
  EXPECT_THAT(org_ids("org"), ElementsAre("a", "b"));
}

TEST_F(SyncCacheTest, EarlierRowsStayWhenTheFailureEndsTheWholeTransaction) {
  // Some failures (a full disk, an I/O error) make SQLite roll back everything; a trigger
  // that raises ROLLBACK does the same.
  ASSERT_TRUE(db_.execute_batch(
      "CREATE TRIGGER no_third BEFORE INSERT ON shared_project_cache WHEN NEW.id = 'c' BEGIN "
      "SELECT RAISE(ROLLBACK, 'disk gone'); END;"));
  auto failed = upsert_cache(db_, {team("a", "A"), team("b", "B"), team("c", "C")}, "org");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to cache project c: disk gone");
  EXPECT_THAT(org_ids("org"), ElementsAre("a", "b"));
  EXPECT_FALSE(db_.in_transaction());
}

TEST_F(SyncCacheTest, CacheReorderIsAllOrNothing) {
  ASSERT_TRUE(upsert_cache(db_, {team("a", "A"), team("b", "B")}, "org"));
  ASSERT_TRUE(write_cached_project_order(db_, {"b", "a"}));
  EXPECT_THAT(org_ids("org"), ElementsAre("b", "a"));
  ASSERT_TRUE(db_.execute_batch(
      "CREATE TRIGGER pin_b BEFORE UPDATE OF sort_order ON shared_project_cache WHEN NEW.id = "
      "'b' BEGIN SELECT RAISE(ABORT, 'pinned'); END;"));
  EXPECT_EQ(write_cached_project_order(db_, {"a", "b"}).error().message,
            "Reorder cached project: pinned");
  EXPECT_EQ(local("a").sort_order, 1);
}

} // namespace
} // namespace desktop::db
