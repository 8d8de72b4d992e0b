#include "desktop/db/team_drafts.hpp"

#include <gmock/gmock.h>

#include "db_fixture.hpp"
#include "desktop/db/sync_cache.hpp"

namespace desktop::db {
namespace {

using testing::at;
using testing::DbTest;
using testing::FixedClock;
using ::testing::StartsWith;

class DraftsTest : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    base::time::set_clock_for_testing(&clock_);
    db_ = ready_db();
  }
  std::vector<std::string> listed_ids() {
    auto listed = list_team_project_drafts(db_);
    EXPECT_TRUE(listed) << listed.error().message;
    std::vector<std::string> ids;
    for (const auto& d : *listed)
      ids.push_back(d.project_id);
    return ids;
  }

  FixedClock clock_{at("2025-08-01T00:00:00Z")};
  Connection db_;
};

TEST_F(DraftsTest, SaveReplacesAndReadsBack) {
  auto saved = upsert_team_project_draft(db_, "t1", "org", "fx", {{"name", "One"}});
  ASSERT_TRUE(saved);
  clock_.advance(std::chrono::milliseconds(1500));
  nlohmann::json data = {{"name", "Two"}, {"envVars", {{"B", "2"}, {"A", "1"}}}};
  saved = upsert_team_project_draft(db_, "t1", "org2", "lighting", data);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved,
            (TeamProjectDraft{"t1", "org2", "lighting", data, "2025-08-01T00:00:01.500+00:00"}));
  auto read = get_team_project_draft(db_, "t1");
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, *saved);
  auto stored = db_.prepare("SELECT data, COUNT(*) FROM team_project_drafts");
  ASSERT_TRUE(*stored->step());
  EXPECT_EQ(stored->raw_text(0), "{\"envVars\":{\"A\":\"1\",\"B\":\"2\"},\"name\":\"Two\"}");
  EXPECT_EQ(stored->raw_int64(1), 1);
}

TEST_F(DraftsTest, AnyJsonValueIsKept) {
  for (const auto& value : {nlohmann::json(nullptr), nlohmann::json("text"), nlohmann::json(42),
                            nlohmann::json::array({1, "a"})}) {
    ASSERT_TRUE(upsert_team_project_draft(db_, "t", "o", "t", value));
    EXPECT_EQ((*get_team_project_draft(db_, "t"))->data, value);
  }
}

TEST_F(DraftsTest, MissingDraftIsNoError) {
  auto read = get_team_project_draft(db_, "none");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, std::nullopt);
  EXPECT_TRUE(delete_team_project_draft(db_, "none"));
}

TEST_F(DraftsTest, ListNewestFirstAndCorruptDraftIsSkipped) {
  for (auto id : {"A", "B", "C"}) {
    ASSERT_TRUE(upsert_team_project_draft(db_, id, "org", "team", nlohmann::json::object()));
    clock_.advance(std::chrono::seconds(1));
  }
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"C", "B", "A"}));

  auto log = testing::LogCapture::install();
  ASSERT_TRUE(
      db_.execute("UPDATE team_project_drafts SET data = '{not json' WHERE project_id = 'B'"));
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(get_team_project_draft(db_, "B").error().message,
            "Corrupt team-project draft 'B': data is not valid JSON (key must be a string at "
            "line 1 column 2)");
  EXPECT_TRUE(get_team_project_draft(db_, "A"));
  ASSERT_EQ(log->lines().size(), 1u);
  EXPECT_THAT(log->lines()[0].message, StartsWith("Corrupt team-project draft 'B'"));
  EXPECT_EQ(log->lines()[0].target, "brackenfold_desktop_lib::db::team_drafts");

  ASSERT_TRUE(delete_team_project_draft(db_, "B"));
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"C", "A"}));
}

TEST_F(DraftsTest, CacheRemovalLeavesTheDraft) {
  TeamProject p;
  p.id = "t1";
  p.name = "T";
  ASSERT_TRUE(upsert_cache(db_, {p}, "org"));
  ASSERT_TRUE(upsert_team_project_draft(db_, "t1", "org", "team", {{"name", "X"}}));
  ASSERT_TRUE(delete_stale_cached_projects(db_, "org", {}));
  EXPECT_TRUE(*get_team_project_draft(db_, "t1"));
}

TEST_F(DraftsTest, WhitespaceAroundStoredJsonIsAccepted) {
  ASSERT_TRUE(db_.execute("INSERT INTO team_project_drafts VALUES ('w', 'o', 't', ' [1] ', 'x')"));
  EXPECT_EQ((*get_team_project_draft(db_, "w"))->data, nlohmann::json::array({1}));
  ASSERT_TRUE(db_.execute("INSERT INTO team_project_drafts VALUES ('v', 'o', 't', '[1] 2', 'x')"));
  EXPECT_FALSE(get_team_project_draft(db_, "v"));
}

} // namespace
} // namespace desktop::db
