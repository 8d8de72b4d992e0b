#include <gmock/gmock.h>

#include "db_fixture.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/launch_editions.hpp"
#include "desktop/db/local_packages.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/project_target.hpp"
#include "desktop/db/projects.hpp"
#include "desktop/db/sync_cache.hpp"
#include "desktop/db/tombstones.hpp"

namespace desktop::db {
namespace {

using testing::at;
using testing::DbTest;
using ::testing::ElementsAre;
using testing::FixedClock;
using ::testing::UnorderedElementsAre;

class LinksTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    base::time::set_clock_for_testing(&clock_);
    db_ = ready_db();
  }
  void tick() { clock_.advance(std::chrono::seconds(1)); }

  FixedClock clock_{at("2025-07-01T00:00:00Z")};
  Connection db_;
};

TEST_F(LinksTest, DevLinksReplaceAndListNewestFirst) {
  auto first = insert_dev_package(db_, "a/one", "p1", "/work/one");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (DevPackage{"a/one", "p1", "/work/one", "2025-07-01T00:00:00+00:00"}));
  tick();
  ASSERT_TRUE(insert_dev_package(db_, "a/two", "p1", "/work/two"));
  tick();
  ASSERT_TRUE(insert_dev_package(db_, "a/one", "p0", "/elsewhere"));
  tick();
  auto replaced = insert_dev_package(db_, "a/one", "p1", "/work/one-b");
  auto listed = query_dev_packages_for_target(db_, "p1");
  ASSERT_TRUE(listed);
  EXPECT_THAT(*listed, ElementsAre(*replaced, DevPackage{"a/two", "p1", "/work/two",
                                                         "2025-07-01T00:00:01+00:00"}));
  auto all = query_all_dev_packages(db_);
  std::vector<std::string> order;
  for (const auto& link : *all)
    order.push_back(link.target_id + ":" + link.name);
  EXPECT_THAT(order, ElementsAre("p0:a/one", "p1:a/one", "p1:a/two"));
  EXPECT_TRUE(delete_dev_package_row(db_, "a/one", "p1"));
  EXPECT_TRUE(delete_dev_package_row(db_, "a/one", "p1"));
  EXPECT_EQ(query_dev_packages_for_target(db_, "p1")->size(), 1u);
}

TEST_F(LinksTest, LocalLinks) {
  ASSERT_TRUE(insert_local_package(db_, "local/x", "p1", "/x"));
  tick();
  ASSERT_TRUE(insert_local_package(db_, "c/y", "p1", "/y"));
  auto listed = query_local_packages_for_target(db_, "p1");
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ(listed->front().name, "c/y");
  EXPECT_TRUE(delete_local_package_row(db_, "local/x", "p1"));
  EXPECT_EQ(query_local_packages_for_target(db_, "p1")->size(), 1u);
  ASSERT_TRUE(db_.execute_batch("DROP TABLE local_packages"));
  EXPECT_EQ(query_local_packages_for_target(db_, "p1").error().message,
            "Failed to query local packages: no such table: local_packages");
}

TEST_F(LinksTest, LaunchEditions) {
  EXPECT_TRUE(list_launch_editions(db_)->empty());
  ASSERT_TRUE(store_launch_edition(db_, "p", HoudiniEdition::Fx));
  EXPECT_EQ(*load_launch_edition(db_, "p"), HoudiniEdition::Fx);
  ASSERT_TRUE(store_launch_edition(db_, "p", HoudiniEdition::Auto));
  EXPECT_EQ(*load_launch_edition(db_, "p"), HoudiniEdition::Auto);
  EXPECT_TRUE(list_launch_editions(db_)->empty());

  ASSERT_TRUE(store_launch_edition(db_, "q", HoudiniEdition::Indie));
  ASSERT_TRUE(db_.execute(
      "INSERT INTO project_launch_editions VALUES ('r', 'FX', 't'), ('s', 'apprentice', 't')"));
  EXPECT_EQ(*load_launch_edition(db_, "r"), HoudiniEdition::Auto);
  auto editions = list_launch_editions(db_);
  EXPECT_EQ(*editions, (std::map<std::string, HoudiniEdition>{{"q", HoudiniEdition::Indie},
                                                              {"r", HoudiniEdition::Auto},
                                                              {"s", HoudiniEdition::Apprentice}}));
  for (auto text : {"core", "fx", "indie", "apprentice"})
    EXPECT_EQ(houdini_edition_name(parse_houdini_edition(text)), text);
  for (auto text : {"Core", "auto", "", " fx"})
    EXPECT_EQ(parse_houdini_edition(text), HoudiniEdition::Auto) << text;
}

TEST_F(LinksTest, TombstonesBelongToTheirAccount) {
  ASSERT_TRUE(record_remote_delete_tombstone(db_, "r1", "u1"));
  ASSERT_TRUE(record_remote_delete_tombstone(db_, "r2", "u1"));
  ASSERT_TRUE(record_remote_delete_tombstone(db_, "r3", "u2"));
  ASSERT_TRUE(record_remote_delete_tombstone(db_, "", "u1"));
  ASSERT_TRUE(meta_set(db_, "last_user_id", "u1"));
  EXPECT_THAT(*list_remote_delete_tombstones(db_, "u1"), UnorderedElementsAre("r1", "r2", ""));
  ASSERT_TRUE(clear_remote_delete_tombstone(db_, "r1"));
  ASSERT_TRUE(clear_remote_delete_tombstone(db_, "never"));
  EXPECT_THAT(*list_remote_delete_tombstones(db_, "u1"), UnorderedElementsAre("r2", ""));
  EXPECT_THAT(*list_remote_delete_tombstones(db_, "u2"), ElementsAre("r3"));
}

TEST_F(LinksTest, ProjectTargetPrefersPersonalThenCache) {
  Project p;
  p.id = "both";
  p.name = "Personal";
  p.houdini_version = "20.5";
  ASSERT_TRUE(insert_project(db_, p, std::nullopt));
  p.id = "corrupt";
  p.name = "Broken";
  ASSERT_TRUE(insert_project(db_, p, std::nullopt));
  ASSERT_TRUE(db_.execute("UPDATE projects SET package_ids = 'nope' WHERE id = 'corrupt'"));
  TeamProject both;
  both.id = "both";
  both.name = "Team";
  TeamProject corrupt = both;
  corrupt.id = "corrupt";
  ASSERT_TRUE(upsert_cache(db_, {both, corrupt}, "org"));

  auto target = project_target(db_, "both");
  ASSERT_TRUE(target);
  ASSERT_TRUE(target->is_personal());
  EXPECT_EQ(target->personal()->name, "Personal");
  target = project_target(db_, "corrupt");
  ASSERT_TRUE(target);
  ASSERT_TRUE(target->team());
  EXPECT_EQ(target->team()->name, "Team");
  // An id in neither table is named in the failure.
  EXPECT_EQ(project_target(db_, "none").error().message, "Project not found: none");
  EXPECT_EQ(project_target(db_, "none").error().code, ErrorCode::DatabaseError);
}

} // namespace
} // namespace desktop::db
