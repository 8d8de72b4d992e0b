#include "desktop/db/projects.hpp"

#include <gmock/gmock.h>

#include "db_fixture.hpp"
#include "desktop/db/launch_editions.hpp"

namespace desktop::db {
namespace {

using base::log::Level;
using testing::at;
using testing::DbTest;
using ::testing::ElementsAre;
using testing::FixedClock;
using ::testing::HasSubstr;

UpdateProjectRequest request(std::string id) {
  UpdateProjectRequest r;
  r.id = std::move(id);
  return r;
}

class ProjectsTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    base::time::set_clock_for_testing(&clock_);
    db_ = ready_db();
  }

  Project make(std::string id, std::string name,
               std::string_view updated = "2025-01-01T00:00:00Z") {
    Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.houdini_version = "20.5";
    p.platform = Platform::Windows;
    p.last_used = p.created_at = p.updated_at = at(updated);
    return p;
  }

  void add(const Project& p, std::optional<std::string> owner = std::nullopt) {
    auto done = insert_project(db_, p, owner);
    ASSERT_TRUE(done) << done.error().message;
  }

  std::vector<std::string> ids(const std::optional<std::string>& user) {
    std::vector<std::string> out;
    auto listed = list_projects_for_user(db_, user);
    EXPECT_TRUE(listed) << listed.error().message;
    for (const auto& p : *listed)
      out.push_back(p.id);
    return out;
  }

  std::optional<std::int64_t> order_of(std::string_view id) {
    auto stmt = db_.prepare("SELECT sort_order FROM projects WHERE id = ?1");
    (void)stmt->bind(1, id);
    EXPECT_TRUE(*stmt->step());
    return *stmt->optional_int64(0);
  }

  void set_column(std::string_view id, std::string_view column, std::string_view value) {
    ASSERT_TRUE(
        db_.execute(fmt::format("UPDATE projects SET {} = ?2 WHERE id = ?1", column), id, value));
  }

  FixedClock clock_{at("2025-03-01T10:04:05.250Z")};
  Connection db_;
};

TEST_F(ProjectsTest, RoundTripKeepsEveryField) {
  Project p = make("p1", "Shot 010");
  p.remote_id = "r1";
  p.description = "desc";
  p.platform = Platform::Linux;
  p.houdini_path = "/opt/hfs20.5";
  p.scene_path = "/scenes";
  p.hip_path = "/scenes/a.hip";
  p.env_vars = {{"A", "1"}, {"B", "two"}};
  p.env_var_methods = {{"A", EnvVarMethod::Prepend}};
  p.package_ids = {"x/y@1", "a/b"};
  p.disabled_package_ids = {"a/b"};
  p.disabled_env_vars = {"B"};
  p.banner_url = "https://b";
  p.splash_url = "https://s";
  p.organization_slug = "studio";
  p.include_default_package = false;
  p.sync_status = SyncStatus::Modified;
  p.sort_order = -3;
  p.updated_at = at("2025-03-01T10:04:05.000001Z");
  add(p, "u1");
  auto back = get_project_by_id(db_, "p1");
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, p);
  auto stored = db_.prepare("SELECT env_vars, package_ids, updated_at, user_id FROM projects");
  ASSERT_TRUE(*stored->step());
  EXPECT_EQ(stored->raw_text(0), "{\"A\":\"1\",\"B\":\"two\"}");
  EXPECT_EQ(stored->raw_text(1), "[\"x/y@1\",\"a/b\"]");
  EXPECT_EQ(stored->raw_text(2), "2025-03-01T10:04:05.000001+00:00");
  EXPECT_EQ(stored->raw_text(3), "u1");
  EXPECT_EQ(*project_owner(db_, "p1"), "u1");
  EXPECT_EQ(*project_owner(db_, "nope"), std::nullopt);
  EXPECT_EQ(get_project_by_id(db_, "nope").error().message, "Project not found");
}

TEST_F(ProjectsTest, ListingFiltersByOwnerAndClaimGivesUnownedRows) {
  add(make("mine", "A"), "u1");
  add(make("theirs", "B"), "u2");
  add(make("nobody", "C"));
  EXPECT_THAT(ids(std::nullopt), ElementsAre("nobody"));
  EXPECT_THAT(ids("u1"), ElementsAre("mine"));
  EXPECT_EQ(*db_claim_unowned_projects(db_, "u1"), 1);
  EXPECT_EQ(*db_claim_unowned_projects(db_, "u1"), 0);
  EXPECT_THAT(ids("u1"), ::testing::UnorderedElementsAre("mine", "nobody"));
  EXPECT_TRUE(ids(std::nullopt).empty());
}

TEST_F(ProjectsTest, SeedingNumbersUnorderedRowsAfterTheOrderedOnes) {
  add(make("a", "A", "2025-01-01T00:00:00Z"));
  add(make("b", "B", "2025-01-03T00:00:00Z"));
  add(make("c", "C", "2025-01-02T00:00:00Z"));
  Project d = make("d", "D");
  d.sort_order = 4;
  add(d);
  EXPECT_THAT(ids(std::nullopt), ElementsAre("d", "b", "c", "a"));
  ASSERT_TRUE(seed_project_sort_order(db_));
  EXPECT_EQ(order_of("b"), 5);
  EXPECT_EQ(order_of("c"), 6);
  EXPECT_EQ(order_of("a"), 7);
  EXPECT_THAT(ids(std::nullopt), ElementsAre("d", "b", "c", "a"));
  ASSERT_TRUE(seed_project_sort_order(db_)); // nothing left to seed
  EXPECT_EQ(order_of("a"), 7);
  EXPECT_EQ(*min_project_sort_order(db_), 4);
}

TEST_F(ProjectsTest, SeedingStartsAtZeroAndMinIsNoneOnEmpty) {
  EXPECT_EQ(*min_project_sort_order(db_), std::nullopt);
  add(make("a", "A"));
  ASSERT_TRUE(seed_project_sort_order(db_));
  EXPECT_EQ(order_of("a"), 0);
}

TEST_F(ProjectsTest, ReorderIsAllOrNothing) {
  add(make("a", "A"));
  add(make("b", "B"));
  add(make("c", "C"));
  ASSERT_TRUE(write_project_order(db_, {"b", "missing", "a"}));
  EXPECT_EQ(order_of("b"), 0);
  EXPECT_EQ(order_of("a"), 2);
  EXPECT_EQ(order_of("c"), std::nullopt);

  // A trigger makes the second update fail: the first must not stay.
  ASSERT_TRUE(db_.execute_batch(
      "CREATE TRIGGER no_c BEFORE UPDATE OF sort_order ON projects WHEN NEW.id = 'c' BEGIN "
      "SELECT RAISE(ABORT, 'c is pinned'); END;"));
  auto failed = write_project_order(db_, {"a", "c", "b"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Reorder project: c is pinned");
  EXPECT_EQ(order_of("a"), 2);
  EXPECT_EQ(order_of("b"), 0);
}

TEST_F(ProjectsTest, ThreeStateEdits) {
  Project p = make("p", "Old");
  p.banner_url = "https://old";
  p.description = "keep me";
  add(p);
  clock_.set(at("2025-04-01T00:00:00Z"));

  struct Case {
    std::string label;
    UpdateProjectRequest request;
    std::function<void(const Project&)> check;
  };
  std::vector<Case> cases;
  {
    UpdateProjectRequest r = request("p");
    r.banner_url = std::optional<std::string>(); // null: clear
    cases.push_back({"clear banner", r, [](const Project& q) {
                       EXPECT_EQ(q.banner_url, std::nullopt);
                       EXPECT_EQ(q.description, "keep me");
                     }});
  }
  {
    UpdateProjectRequest r = request("p");
    r.description = std::optional<std::string>("new");
    r.name = "New";
    r.platform = Platform::Macos;
    r.package_ids = std::vector<std::string>{"a/b"};
    cases.push_back({"set", r, [](const Project& q) {
                       EXPECT_EQ(q.description, "new");
                       EXPECT_EQ(q.name, "New");
                       EXPECT_EQ(q.platform, Platform::Macos);
                       EXPECT_THAT(q.package_ids, ElementsAre("a/b"));
                     }});
  }
  {
    UpdateProjectRequest r = request("p"); // nothing: keeps everything, platform included
    cases.push_back({"keep", r, [](const Project& q) {
                       EXPECT_EQ(q.platform, Platform::Macos);
                       EXPECT_EQ(q.description, "new");
                     }});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto updated = apply_project_update_row(db_, c.request);
    ASSERT_TRUE(updated) << updated.error().message;
    c.check(*updated);
    auto stored = get_project_by_id(db_, "p");
    EXPECT_EQ(*stored, *updated);
    EXPECT_EQ(stored->updated_at, at("2025-04-01T00:00:00Z"));
    EXPECT_EQ(stored->sync_status, SyncStatus::Local);
    EXPECT_EQ(stored->created_at, p.created_at);
  }

  set_column("p", "sync_status", "synced");
  EXPECT_EQ(apply_project_update_row(db_, request("p"))->sync_status, SyncStatus::Modified);
  set_column("p", "sync_status", "modified");
  EXPECT_EQ(apply_project_update_row(db_, request("p"))->sync_status, SyncStatus::Modified);
  EXPECT_EQ(apply_project_update_row(db_, request("none")).error().message, "Project not found");
}

TEST_F(ProjectsTest, UnreadableRowsFailTheListingWithTheirColumn) {
  struct Case {
    std::string column;
    std::string value;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"platform", "win",
       "Failed to map project: Conversion error from type Text at index: 4, Invalid platform "
       "'win' (expected macos | windows | linux)"},
      {"sync_status", "Synced",
       "Failed to map project: Conversion error from type Text at index: 12, Invalid "
       "sync_status 'Synced'"},
      {"created_at", "yesterday",
       "Failed to map project: Conversion error from type Text at index: 15, Invalid created_at "
       "for project p: "},
      {"package_ids", "[1]",
       "Failed to map project: Conversion error from type Text at index: 9, Corrupt "
       "package_ids JSON for project p: invalid type: integer `1`, expected a string at line 1 "
       "column 2"},
      {"env_vars", "nope",
       "Failed to map project: Conversion error from type Text at index: 8, Corrupt env_vars "
       "JSON for project p: expected ident at line 1 column 2"},
      {"env_var_methods", "{\"A\":\"replace\"}",
       "Failed to map project: Conversion error from type Text at index: 18, Corrupt "
       "env_var_methods JSON for project p: unknown variant `replace`, expected one of `set`, "
       "`prepend`, `append`"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(db_.execute_batch("DELETE FROM projects"));
    add(make("p", "P"));
    set_column("p", c.column, c.value);
    auto listed = list_projects_for_user(db_, std::nullopt);
    ASSERT_FALSE(listed) << c.column;
    EXPECT_THAT(listed.error().message, ::testing::StartsWith(c.message));
    EXPECT_THAT(get_project_by_id(db_, "p").error().message,
                ::testing::StartsWith("Map project: Conversion error"));
  }
  ASSERT_TRUE(db_.execute("UPDATE projects SET sort_order = 4294967296, package_ids = '[]', "
                          "env_var_methods = '{}', created_at = updated_at"));
  EXPECT_THAT(list_projects_for_user(db_, std::nullopt).error().message, HasSubstr("out of range"));
}

TEST_F(ProjectsTest, NullEnvVarsReadEmptyAndPlatformAnyCase) {
  add(make("p", "P"));
  ASSERT_TRUE(db_.execute("UPDATE projects SET env_vars = NULL, platform = 'LiNuX'"));
  auto p = get_project_by_id(db_, "p");
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_TRUE(p->env_vars.empty());
  EXPECT_EQ(p->platform, Platform::Linux);
  ASSERT_TRUE(write_project_columns(db_, *p));
  auto stmt = db_.prepare("SELECT env_vars, platform FROM projects");
  ASSERT_TRUE(*stmt->step());
  EXPECT_EQ(stmt->raw_text(0), "{}");
  EXPECT_EQ(stmt->raw_text(1), "linux");
}

TEST_F(ProjectsTest, ParsePlatform) {
  for (auto text : {"Windows", "LINUX", "macOS", "windows"})
    EXPECT_TRUE(parse_project_platform(text)) << text;
  for (auto text : {" windows", "win", "", "ｗindows"}) {
    auto parsed = parse_project_platform(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().code, ErrorCode::ValidationError);
    EXPECT_EQ(parsed.error().message,
              fmt::format("Invalid platform '{}' (expected macos | windows | linux)", text));
  }
}

TEST_F(ProjectsTest, DeleteRemovesTheEditionRow) {
  add(make("p", "P"));
  ASSERT_TRUE(store_launch_edition(db_, "p", HoudiniEdition::Fx));
  ASSERT_TRUE(delete_project_row(db_, "p"));
  EXPECT_EQ(*load_launch_edition(db_, "p"), HoudiniEdition::Auto);
  EXPECT_TRUE(list_launch_editions(db_)->empty());
  EXPECT_TRUE(delete_project_row(db_, "p"));
}

TEST_F(ProjectsTest, UnpushedAndRemoteReferences) {
  Project a = make("a", "A");
  Project b = make("b", "B");
  b.sync_status = SyncStatus::Synced;
  b.remote_id = "r2";
  Project c = make("c", "C");
  c.sync_status = SyncStatus::Modified;
  add(a, "u1");
  add(b, "u1");
  add(c, "u1");
  add(make("d", "D"), "u2");
  std::vector<std::string> unpushed;
  auto listed = list_unpushed_projects(db_, "u1");
  for (const auto& p : *listed)
    unpushed.push_back(p.id);
  EXPECT_THAT(unpushed, ::testing::UnorderedElementsAre("a", "c"));
  EXPECT_THAT(*count_remote_references(db_, {"r1", "r2", "r1", "r3"}), ElementsAre("r1", "r3"));
}

class MergeTest : public ProjectsTest {
protected:
  ApiProject pulled(std::string id, std::string name) {
    ApiProject api;
    api.id = std::move(id);
    api.name = std::move(name);
    api.houdini_version = "20.5";
    return api;
  }
};

TEST_F(MergeTest, NewProjectIsInsertedWithDefaults) {
  ApiProject api;
  api.id = "r1";
  api.name = "Cloud";
  api.created_at = "2024-12-01T00:00:00Z";
  api.updated_at = "not a time";
  ASSERT_TRUE(merge_pulled_project(db_, api, "u1"));
  auto listed = list_projects_for_user(db_, "u1");
  ASSERT_EQ(listed->size(), 1u);
  const Project& p = listed->front();
  EXPECT_THAT(p.id, ::testing::MatchesRegex(
                        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(p.houdini_version, "");
  EXPECT_TRUE(p.include_default_package);
  EXPECT_EQ(p.remote_id, "r1");
  EXPECT_EQ(p.sync_status, SyncStatus::Synced);
  EXPECT_EQ(p.created_at, at("2024-12-01T00:00:00Z"));
  EXPECT_EQ(p.updated_at, clock_.now());
  EXPECT_EQ(p.last_used, clock_.now());
}

TEST_F(MergeTest, SyncedRowIsOverwrittenButKeepsLocalFacts) {
  Project local = make("p", "Old name");
  local.sync_status = SyncStatus::Synced;
  local.remote_id = "r1";
  local.sort_order = 7;
  local.disabled_env_vars = {"X"};
  local.organization_slug = "org";
  local.last_used = at("2025-02-02T00:00:00Z");
  add(local);
  ApiProject api = pulled("r1", "New name");
  api.updated_at = "2025-02-03T00:00:00+01:00";
  ASSERT_TRUE(merge_pulled_project(db_, api, "u1"));
  auto p = get_project_by_id(db_, "p");
  EXPECT_EQ(p->name, "New name");
  EXPECT_EQ(p->sort_order, 7);
  EXPECT_THAT(p->disabled_env_vars, ElementsAre("X"));
  EXPECT_EQ(p->last_used, local.last_used);
  EXPECT_EQ(p->created_at, local.created_at);
  EXPECT_EQ(p->organization_slug, std::nullopt);
  EXPECT_EQ(p->updated_at, at("2025-02-02T23:00:00Z"));
  EXPECT_EQ(*project_owner(db_, "p"), "u1");
}

TEST_F(MergeTest, UnpushedEditsAreKeptAndOnlyLinked) {
  auto log = testing::LogCapture::install();
  Project local = make("p", "Mine");
  local.sync_status = SyncStatus::Modified;
  add(local);
  ApiProject api = pulled("r9", "Mine");
  api.description = "server text";
  ASSERT_TRUE(merge_pulled_project(db_, api, "u1"));
  auto p = get_project_by_id(db_, "p");
  EXPECT_EQ(p->description, std::nullopt);
  EXPECT_EQ(p->remote_id, "r9");
  EXPECT_EQ(*project_owner(db_, "p"), "u1");
  EXPECT_TRUE(log->has("brackenfold_desktop_lib::db::projects", Level::Info,
                       "Sync pull: keeping unpushed local edits for project p (status Modified)"));
  // A second account's pull does not take the row over.
  ASSERT_TRUE(merge_pulled_project(db_, api, "u2"));
  EXPECT_EQ(*project_owner(db_, "p"), "u1");
}

TEST_F(MergeTest, NameMatchAdoptsAnUnownedPersonalRow) {
  Project local = make("p", "Same");
  local.sync_status = SyncStatus::Synced;
  add(local);
  add(make("q", "Same"), "other-user");
  ASSERT_TRUE(merge_pulled_project(db_, pulled("r1", "Same"), "u1"));
  auto count = db_.prepare("SELECT COUNT(*) FROM projects");
  ASSERT_TRUE(*count->step());
  EXPECT_EQ(count->raw_int64(0), 2);
  EXPECT_EQ(get_project_by_id(db_, "p")->remote_id, "r1");
}

} // namespace
} // namespace desktop::db
