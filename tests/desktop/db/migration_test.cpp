#include "desktop/db/migration.hpp"

#include <gmock/gmock.h>
#include <utime.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "db_fixture.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "legacy_db.hpp"

namespace desktop::db {
namespace {

using testing::DbTest;
using testing::FixedClock;
using ::testing::HasSubstr;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class MigrationTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    base::time::set_clock_for_testing(&clock_);
    std::filesystem::create_directories(home_);
  }

  Connection raw() { return std::move(*open_db_at(db_file())); }

  void make_legacy(int version, bool with_launch_editions = true) {
    auto db = raw();
    ASSERT_TRUE(db.execute_batch(testing::legacy_schema(version, with_launch_editions)));
  }

  std::vector<std::filesystem::path> backups() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(home_))
      if (entry.path().filename().string().starts_with("pre-migration-backup-"))
        found.push_back(entry.path());
    return found;
  }

  std::string file_digest() { return read_file(db_file()); }

  FixedClock clock_{testing::at("2025-06-01T12:00:00Z")};
};

TEST_F(MigrationTest, MissingFileIsCreatedAtTheCurrentVersion) {
  std::filesystem::remove_all(home_);
  ASSERT_TRUE(init_db_in(home_));
  auto db = raw();
  EXPECT_EQ(*read_schema_version(db), 35);
  EXPECT_EQ(*meta_get(db, "schema_version"), "35");
}

TEST_F(MigrationTest, TablesWithoutVersionCountAsNew) {
  {
    auto db = raw();
    ASSERT_TRUE(db.execute_batch(
        "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL, extra TEXT);"
        "INSERT INTO meta (key, value) VALUES ('keep', 'me');"));
  }
  ASSERT_TRUE(init_db_in(home_));
  auto db = raw();
  EXPECT_EQ(*read_schema_version(db), 35);
  EXPECT_EQ(*meta_get(db, "keep"), "me");
  auto cols = db.prepare("SELECT COUNT(*) FROM pragma_table_info('meta')");
  ASSERT_TRUE(*cols->step());
  EXPECT_EQ(cols->raw_int64(0), 3); // the existing table stays as it was
  EXPECT_TRUE(backups().empty());
}

TEST_F(MigrationTest, VersionGates) {
  struct Case {
    std::string stored;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"36", "Database schema version 36 is newer than this app build (v35). Downgrading is not "
             "supported — reinstall the newer version of Brackenfold Desktop or remove "
             "~/.brackenfold/projects.db to start fresh (you will lose local state)."},
      {"26",
       "Schema v26 is no longer supported (minimum: v27). Remove ~/.brackenfold/projects.db to "
       "start fresh — local state will repopulate from API sync on next launch."},
      {"-1",
       "Schema v-1 is no longer supported (minimum: v27). Remove ~/.brackenfold/projects.db to "
       "start fresh — local state will repopulate from API sync on next launch."},
      {"abc", "Corrupt schema_version meta value 'abc': invalid digit found in string"},
      {"", "Corrupt schema_version meta value '': cannot parse integer from empty string"},
      {" 35", "Corrupt schema_version meta value ' 35': invalid digit found in string"},
      {"99999999999",
       "Corrupt schema_version meta value '99999999999': number too large to fit in target type"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    {
      auto db = raw();
      ASSERT_TRUE(db.execute_batch(kSchemaSql));
      ASSERT_TRUE(meta_set(db, "schema_version", c.stored));
      ASSERT_TRUE(db.execute_batch("PRAGMA journal_mode=WAL;"));
    }
    std::string before = file_digest();
    auto result = init_db_in(home_);
    ASSERT_FALSE(result) << c.stored;
    EXPECT_EQ(result.error().error.message, c.message);
    EXPECT_EQ(result.error().error.code, ErrorCode::DatabaseError);
    EXPECT_FALSE(result.error().environmental);
    EXPECT_EQ(file_digest(), before) << c.stored;
    EXPECT_TRUE(backups().empty());
  }
}

TEST_F(MigrationTest, PlusSignAndCurrentVersionAreAccepted) {
  {
    auto db = raw();
    ASSERT_TRUE(db.execute_batch(kSchemaSql));
    ASSERT_TRUE(meta_set(db, "schema_version", "+35"));
  }
  ASSERT_TRUE(init_db_in(home_));
  auto db = raw();
  EXPECT_EQ(*meta_get(db, "schema_version"), "+35"); // a current file is not touched
}

TEST_F(MigrationTest, EveryOlderSupportedVersionIsRebuiltWithItsRows) {
  auto log = testing::LogCapture::install();
  for (int version = 27; version <= 34; ++version) {
    SCOPED_TRACE(version);
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    make_legacy(version);
    {
      auto db = raw();
      std::string user_col = version >= 33 ? ", user_id" : "";
      std::string user_val = version >= 33 ? ", 'u1'" : "";
      std::string dis_col = version >= 34 ? ", disabled_env_vars" : "";
      std::string dis_val = version >= 34 ? ", '[\"A\"]'" : "";
      ASSERT_TRUE(db.execute_batch(fmt::format(
          "INSERT INTO projects (id, name, houdini_version, env_vars, last_used, created_at, "
          "updated_at, sort_order, legacy_flag{}{}) VALUES ('p1', 'One', '20.5', "
          "'{{\"A\":\"1\"}}', '2025-01-01T00:00:00+00:00', '2025-01-01T00:00:00+00:00', "
          "'2025-01-02T00:00:00+00:00', 3, 'x'{}{});"
          "INSERT INTO shared_project_cache VALUES ('t1', 'org', 'Team', 2, 't', 't');"
          "INSERT INTO team_project_drafts VALUES ('t1', 'org', 'team', '{{}}', 't');"
          "INSERT INTO managed_houdini_installations VALUES ('h1', '20.5', '410', 'linux', 't');"
          "INSERT INTO dev_packages VALUES ('a/b', 'p1', '/src/b', 't');"
          "INSERT INTO local_packages VALUES ('l/c', 'p1', '/src/c', 't');"
          "INSERT INTO project_launch_editions VALUES ('p1', 'fx', 't');"
          "INSERT INTO meta VALUES ('remote_api_enabled', 'false');",
          user_col, dis_col, user_val, dis_val)));
    }
    auto result = init_db_in(home_);
    ASSERT_TRUE(result) << result.error().error.message;
    auto db = raw();
    EXPECT_EQ(*meta_get(db, "schema_version"), "35");
    EXPECT_EQ(*meta_get(db, "remote_api_enabled"), "false");
    auto row = db.prepare(
        "SELECT name, env_vars, sort_order, user_id, disabled_env_vars, sync_status FROM projects");
    ASSERT_TRUE(*row->step());
    EXPECT_EQ(row->raw_text(0), "One");
    EXPECT_EQ(row->raw_text(1), "{\"A\":\"1\"}");
    EXPECT_EQ(row->raw_int64(2), 3);
    EXPECT_EQ(*row->optional_text(3),
              version >= 33 ? std::optional<std::string>("u1") : std::nullopt);
    EXPECT_EQ(row->raw_text(4), version >= 34 ? "[\"A\"]" : "[]");
    EXPECT_EQ(row->raw_text(5), "local");
    for (auto [table, expected] :
         std::vector<std::pair<std::string, int>>{{"shared_project_cache", 0},
                                                  {"team_project_drafts", 0},
                                                  {"managed_houdini_installations", 1},
                                                  {"dev_packages", 1},
                                                  {"local_packages", 1},
                                                  {"project_launch_editions", 1}}) {
      auto count = db.prepare("SELECT COUNT(*) FROM " + table);
      ASSERT_TRUE(*count->step());
      EXPECT_EQ(count->raw_int64(0), expected) << table;
    }
    auto cols =
        db.prepare("SELECT COUNT(*) FROM pragma_table_info('projects') WHERE name = 'legacy_flag'");
    ASSERT_TRUE(*cols->step());
    EXPECT_EQ(cols->raw_int64(0), 0);

    auto files = backups();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(),
              fmt::format("pre-migration-backup-20250601T120000Z-v{}.json", version));
    std::string text = read_file(files[0]);
    EXPECT_NE(text.back(), '\n');
    auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["schema_version"], version);
    EXPECT_EQ(json["backed_up_at"], "2025-06-01T12:00:00+00:00");
    EXPECT_FALSE(json.contains("meta"));
    EXPECT_FALSE(json.contains("shared_project_cache"));
    EXPECT_EQ(json["projects"][0]["legacy_flag"], "x");
    EXPECT_EQ(json["projects"][0]["sort_order"], 3);
    EXPECT_EQ(json.dump(2), text); // sorted keys, two-space indent
    EXPECT_TRUE(log->has("brackenfold_desktop_lib::db::backup", base::log::Level::Info,
                         fmt::format("Pre-migration backup (from v{}): 1 projects, 1 managed "
                                     "installations, 1 dev packages, 1 local packages, 1 launch "
                                     "editions, 2 settings (not written to the backup file) → {}",
                                     version, files[0].string())))
        << log->dump();
  }
}

TEST_F(MigrationTest, BackupKeepsEveryStorageClass) {
  make_legacy(32);
  {
    auto db = raw();
    ASSERT_TRUE(db.execute_batch(
        "INSERT INTO projects (id, name, houdini_version, last_used, created_at, updated_at, "
        "sort_order, legacy_flag, description) VALUES ('p1', 'One', '20.5', 't', 't', 't', 1.5, "
        "x'00ff', NULL);"
        "INSERT INTO projects (id, name, houdini_version, last_used, created_at, updated_at, "
        "legacy_flag, sort_order) VALUES ('p2', 'Two', '20.5', 't', 't', 't', CAST(x'61ff62' AS "
        "TEXT), 1e999);"));
  }
  ASSERT_TRUE(init_db_in(home_));
  auto json = nlohmann::json::parse(read_file(backups().at(0)));
  EXPECT_EQ(json["projects"][0]["legacy_flag"], nlohmann::json::parse("[0,255]"));
  EXPECT_EQ(json["projects"][0]["description"], nullptr);
  EXPECT_EQ(json["projects"][0]["sort_order"], 1.5);
  EXPECT_EQ(json["projects"][1]["legacy_flag"], "a\xef\xbf\xbd"
                                                "b");
  EXPECT_EQ(json["projects"][1]["sort_order"], nullptr);
  auto db = raw();
  auto order = db.prepare("SELECT COUNT(*) FROM projects WHERE sort_order IS NULL");
  ASSERT_TRUE(*order->step());
  EXPECT_EQ(order->raw_int64(0), 2); // a real number is no order
}

TEST_F(MigrationTest, RestoreRulesForOldRows) {
  auto log = testing::LogCapture::install();
  make_legacy(27, /*with_launch_editions=*/false);
  {
    auto db = raw();
    ASSERT_TRUE(db.execute_batch(
        "INSERT INTO projects (id, name, houdini_version, last_used, created_at, updated_at, "
        "include_default_package, sort_order, sync_status) VALUES ('p1', 'One', '', '', '', '', "
        "0, 'high', '');"
        "INSERT INTO projects (id, name, houdini_version, last_used, created_at, updated_at) "
        "VALUES ('p2', '', '20.0', 't', 't', 't'), ('', 'Nameless id', '20.0', 't', 't', 't');"
        "INSERT INTO dev_packages VALUES ('a/b', 'library', '/x', 't'), ('a/c', 'p1', '', 't');"
        "INSERT INTO local_packages VALUES ('a/b', 'library', '/x', '');"
        "INSERT INTO managed_houdini_installations VALUES ('h1', '', '', '', '');"
        "INSERT INTO meta VALUES ('', '');"));
  }
  ASSERT_TRUE(init_db_in(home_));
  auto db = raw();
  auto row = db.prepare(
      "SELECT houdini_version, last_used, include_default_package, sort_order, sync_status, "
      "package_ids, env_var_methods, env_vars FROM projects");
  ASSERT_TRUE(*row->step());
  EXPECT_EQ(row->raw_text(0), "20.0");
  EXPECT_EQ(row->raw_text(1), "2025-06-01T12:00:00+00:00");
  EXPECT_EQ(row->raw_int64(2), 0);
  EXPECT_TRUE(row->is_null(3));
  EXPECT_EQ(row->raw_text(4), "local");
  EXPECT_EQ(row->raw_text(5), "[]");
  EXPECT_EQ(row->raw_text(6), "{}");
  EXPECT_TRUE(row->is_null(7));
  EXPECT_FALSE(*row->step()); // the nameless project and the one without an id were skipped
  constexpr std::string_view kBackupTarget = "brackenfold_desktop_lib::db::backup";
  EXPECT_TRUE(log->has(kBackupTarget, base::log::Level::Warn, "Skipping project p2 with no name"))
      << log->dump();
  EXPECT_TRUE(log->has(kBackupTarget, base::log::Level::Warn, "Skipping project row with no id"));

  auto links = db.prepare(
      "SELECT (SELECT COUNT(*) FROM dev_packages), target_id, created_at FROM local_packages");
  ASSERT_TRUE(*links->step());
  EXPECT_EQ(links->raw_int64(0), 0);
  EXPECT_EQ(links->raw_text(1), "library");
  EXPECT_EQ(links->raw_text(2), "2025-06-01T12:00:00+00:00");
  auto install =
      db.prepare("SELECT version, build_number, platform FROM managed_houdini_installations");
  ASSERT_TRUE(*install->step());
  EXPECT_EQ(install->raw_text(0), "unknown");
  EXPECT_EQ(*meta_get(db, ""), "");
}

TEST_F(MigrationTest, DuplicateOrganizationNamesSurviveUnderANewName) {
  make_legacy(30);
  {
    auto db = raw();
    ASSERT_TRUE(db.execute_batch(
        "INSERT INTO projects (id, name, houdini_version, organization_slug, last_used, "
        "created_at, updated_at) VALUES ('p1', 'Shot', '20.5', 'studio', 't', 't', 't'), ('p2', "
        "'Shot', '20.5', 'studio', 't', 't', 't'), ('p3', 'Shot', '20.5', NULL, 't', 't', 't');"));
  }
  auto result = init_db_in(home_);
  ASSERT_TRUE(result) << result.error().error.message;
  auto db = raw();
  auto rows = db.prepare("SELECT id, name FROM projects ORDER BY id");
  std::vector<std::string> seen;
  while (*rows->step())
    seen.push_back(rows->raw_text(0) + "=" + rows->raw_text(1));
  EXPECT_THAT(seen, ::testing::ElementsAre("p1=Shot", "p2=Shot (2)", "p3=Shot"));
}

TEST_F(MigrationTest, AFailedRestoreLeavesTheFileAsFound) {
  make_legacy(31);
  {
    auto db = raw();
    // Installations restore with plain INSERT: two rows of one id make the rebuild fail.
    ASSERT_TRUE(db.execute_batch(
        "CREATE TABLE managed_copy AS SELECT * FROM managed_houdini_installations;"
        "DROP TABLE managed_houdini_installations;"
        "CREATE TABLE managed_houdini_installations (id TEXT, version TEXT, build_number TEXT, "
        "platform TEXT, installed_at TEXT);"
        "INSERT INTO managed_houdini_installations VALUES ('h1', '1', '2', 'linux', 't'), ('h1', "
        "'1', '3', 'linux', 't');"
        "INSERT INTO projects (id, name, houdini_version, last_used, created_at, updated_at) "
        "VALUES ('p1', 'One', '20.5', 't', 't', 't');"));
  }
  auto result = init_db_in(home_);
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error().error.message,
              HasSubstr("Restore managed_installation h1: UNIQUE constraint failed"));
  EXPECT_FALSE(result.error().environmental);
  auto db = raw();
  EXPECT_EQ(*read_schema_version(db), 31);
  auto tables = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name = 'managed_copy'");
  ASSERT_TRUE(*tables->step());
  EXPECT_EQ(tables->raw_int64(0), 1);
  EXPECT_EQ(backups().size(), 1u);
}

TEST_F(MigrationTest, AnUnwritableBackupStopsBeforeAnythingIsDropped) {
  make_legacy(30);
  auto in_the_way = home_ / "pre-migration-backup-20250601T120000Z-v30.json";
  std::filesystem::create_directories(in_the_way / "occupied");
  auto result = init_db_in(home_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().error.code, ErrorCode::FilesystemError);
  EXPECT_THAT(result.error().error.message,
              HasSubstr("Write backup " + in_the_way.string() + ": "));
  // As a full disk would be: the host's refusal, so recovery leaves the file alone and start-up
  // stops with the cause.
  EXPECT_TRUE(result.error().environmental);
  auto log = testing::LogCapture::install();
  auto recovered = init_db_with_recovery_in(home_);
  ASSERT_FALSE(recovered);
  EXPECT_EQ(recovered.error().message, result.error().error.message);
  EXPECT_TRUE(log->has(
      "brackenfold_desktop_lib::db::recovery", base::log::Level::Error,
      "Database initialization failed for an environmental reason: " + recovered.error().message +
          ". The database was left untouched — this is the host refusing the "
          "I/O, not a damaged file. Check that ~/.brackenfold is writable, on a "
          "local filesystem, and that the disk is not full."))
      << log->dump();
  for (const auto& entry : std::filesystem::directory_iterator(home_))
    EXPECT_FALSE(entry.path().filename().string().starts_with("recovery-")) << entry.path();
  auto db = raw();
  EXPECT_EQ(*read_schema_version(db), 30);
}

TEST_F(MigrationTest, StaleBackupsArePrunedAlsoForACurrentFile) {
  ASSERT_TRUE(init_db_in(home_)); // the run below finds version 35 and changes nothing else
  auto touch = [&](std::string name, std::chrono::seconds age) {
    auto path = home_ / name;
    std::ofstream(path) << "{}";
    auto when = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(clock_.now()) - age);
    utimbuf times{when, when};
    ::utime(path.c_str(), &times);
    return path;
  };
  using std::chrono::hours;
  auto day = std::chrono::duration_cast<std::chrono::seconds>(hours(24));
  auto old_named = touch("pre-migration-backup-20250501T120000Z-v30.json", day * 0);    // 31 days
  auto young_named = touch("pre-migration-backup-20250503T120000Z-v30.json", day * 40); // 29 days
  auto old_unnamed = touch("pre-migration-backup-.json", day * 31);
  auto young_unnamed = touch("pre-migration-backup-xyz.json", day * 2);
  auto other = touch("notes-pre-migration-backup-20200101T000000Z-v1.json", day * 400);
  std::string before = file_digest();
  ASSERT_TRUE(init_db_in(home_));
  EXPECT_EQ(file_digest(), before);
  EXPECT_FALSE(std::filesystem::exists(old_named));
  EXPECT_TRUE(std::filesystem::exists(young_named));
  EXPECT_FALSE(std::filesystem::exists(old_unnamed));
  EXPECT_TRUE(std::filesystem::exists(young_unnamed));
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(MigrationTest, TemporariesOfAKilledBackupWriteArePrunedOnceStale) {
  ASSERT_TRUE(init_db_in(home_));
  auto touch = [&](std::string name, std::chrono::seconds age) {
    auto path = home_ / name;
    std::ofstream(path) << "{\"backed_up_at\"";
    auto when = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(clock_.now()) - age);
    utimbuf times{when, when};
    ::utime(path.c_str(), &times);
    return path;
  };
  using std::chrono::minutes;
  // Named for the time the write began: a killed one is pruned, one still being written not.
  auto killed = touch("pre-migration-backup-20250601T113000Z-v30.json.a1b2c3d4.tmp", minutes(0));
  auto writing = touch("pre-migration-backup-20250601T115900Z-v30.json.e5f6a7b8.tmp", minutes(0));
  // Without a readable time in the name, the file's own time decides.
  auto old_unnamed = touch("pre-migration-backup-.json.00.tmp", minutes(30));
  auto young_unnamed = touch("pre-migration-backup-x.json.01.tmp", minutes(1));
  auto other = touch("pre-migration-backup-20200101T000000Z-v30.tmp", minutes(600));
  ASSERT_TRUE(init_db_in(home_));
  EXPECT_FALSE(std::filesystem::exists(killed));
  EXPECT_TRUE(std::filesystem::exists(writing));
  EXPECT_FALSE(std::filesystem::exists(old_unnamed));
  EXPECT_TRUE(std::filesystem::exists(young_unnamed));
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(MigrationTest, UnopenableLocationIsEnvironmental) {
  std::filesystem::remove_all(home_);
  std::ofstream(home_) << "a file where the folder should be";
  auto result = init_db_in(home_);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().environmental);
  EXPECT_THAT(result.error().error.message, HasSubstr("Failed to create database directory: "));
}

} // namespace
} // namespace desktop::db
