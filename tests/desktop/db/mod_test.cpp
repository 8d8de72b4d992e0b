#include "desktop/db/mod.hpp"

#include <gmock/gmock.h>

#include "db_fixture.hpp"

namespace desktop::db {
namespace {

using testing::DbTest;
using ::testing::ElementsAre;

std::vector<std::string> names_of(Connection& db, std::string_view type) {
  auto stmt = db.prepare(
      "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%' ORDER BY name");
  EXPECT_TRUE(stmt);
  EXPECT_TRUE(stmt->bind(1, type));
  std::vector<std::string> names;
  while (*stmt->step())
    names.push_back(*stmt->text(0));
  return names;
}

std::string schema_dump(Connection& db) {
  auto stmt = db.prepare("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
  std::string out;
  while (*stmt->step())
    out += stmt->raw_text(0) + " " + stmt->raw_text(1) + " " + stmt->raw_text(2) + "\n";
  return out;
}

using ConnectionTest = DbTest;

TEST_F(ConnectionTest, FreshDatabaseHasTheWholeSchemaInWalMode) {
  auto db = ready_db();
  EXPECT_THAT(names_of(db, "table"),
              ElementsAre("dev_packages", "local_packages", "managed_houdini_installations", "meta",
                          "project_launch_editions", "projects", "shared_project_cache",
                          "team_project_drafts"));
  EXPECT_THAT(names_of(db, "index"),
              ElementsAre("idx_dev_packages_target", "idx_local_packages_target",
                          "idx_projects_name_org", "idx_projects_organization_slug",
                          "idx_projects_remote_id", "idx_projects_sync_status",
                          "idx_projects_unique_name_org", "idx_projects_user_id", "idx_spc_org",
                          "idx_tpd_org"));
  auto mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(*mode->step());
  EXPECT_EQ(mode->raw_text(0), "wal");
  auto timeout = db.prepare("PRAGMA busy_timeout");
  ASSERT_TRUE(*timeout->step());
  EXPECT_EQ(timeout->raw_int64(0), 5000);
}

TEST_F(ConnectionTest, SchemaBatchAndInitAreIdempotent) {
  auto db = ready_db();
  ASSERT_TRUE(db.execute("INSERT INTO meta (key, value) VALUES ('k', 'v')"));
  std::string before = schema_dump(db);
  ASSERT_TRUE(db.execute_batch(kSchemaSql));
  ASSERT_TRUE(init_db_in(home_));
  EXPECT_EQ(schema_dump(db), before);
  auto count = db.prepare("SELECT COUNT(*) FROM meta WHERE key = 'k'");
  ASSERT_TRUE(*count->step());
  EXPECT_EQ(count->raw_int64(0), 1);
}

TEST_F(ConnectionTest, UniqueNameOnlyWithinAnOrganization) {
  auto db = ready_db();
  auto insert = [&](std::string id, std::optional<std::string> org) {
    return db.execute(
        "INSERT INTO projects (id, name, houdini_version, organization_slug, last_used, "
        "created_at, updated_at) VALUES (?1, 'Same', '20.5', ?2, 't', 't', 't')",
        id, org);
  };
  EXPECT_TRUE(insert("a", std::nullopt));
  EXPECT_TRUE(insert("b", std::nullopt));
  EXPECT_TRUE(insert("c", "studio"));
  auto dup = insert("d", "studio");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().primary_code(), sqlite::kConstraint);
}

TEST_F(ConnectionTest, OpenDbCreatesAnEmptyFileAndHonoursHome) {
  std::filesystem::create_directories(home_);
  auto db = open_db();
  ASSERT_TRUE(db) << db.error().message;
  EXPECT_TRUE(std::filesystem::exists(db_file()));
  EXPECT_TRUE(names_of(*db, "table").empty());
}

TEST_F(ConnectionTest, OpenDbFailsWithSqliteText) {
  // The folder does not exist: open_db does not create it.
  auto db = open_db();
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().code, ErrorCode::DatabaseError);
  EXPECT_EQ(db.error().message, "Failed to open database: unable to open database file");
}

TEST_F(ConnectionTest, ManagedInstallations) {
  testing::FixedClock clock(testing::at("2025-01-01T10:00:00Z"));
  base::time::set_clock_for_testing(&clock);
  auto db = ready_db();
  auto listed = list_managed_installations(db);
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->empty());

  ASSERT_TRUE(insert_managed_installation(db, "h1", "20.5", "410", "linux"));
  clock.advance(std::chrono::milliseconds(250));
  ASSERT_TRUE(insert_managed_installation(db, "h2", "20.0", "600", "linux"));
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(insert_managed_installation(db, "h1", "20.5", "430", "linux"));
  listed = list_managed_installations(db);
  ASSERT_TRUE(listed);
  EXPECT_THAT(*listed, ElementsAre(ManagedInstallation{"h1", "20.5", "430", "linux",
                                                       "2025-01-01T10:00:01.250+00:00"},
                                   ManagedInstallation{"h2", "20.0", "600", "linux",
                                                       "2025-01-01T10:00:00.250+00:00"}));
  EXPECT_TRUE(delete_managed_installation(db, "missing"));
  EXPECT_TRUE(delete_managed_installation(db, "h2"));
  EXPECT_EQ(list_managed_installations(db)->size(), 1u);

  ASSERT_TRUE(db.execute_batch("DROP TABLE managed_houdini_installations"));
  auto failed = insert_managed_installation(db, "h3", "1", "2", "linux");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message,
            "Failed to insert managed installation: no such table: managed_houdini_installations");
  EXPECT_EQ(list_managed_installations(db).error().message,
            "Failed to query managed installations: no such table: managed_houdini_installations");
}

} // namespace
} // namespace desktop::db
