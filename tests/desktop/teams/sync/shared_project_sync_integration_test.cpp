#include "desktop/teams/sync/shared_project_sync.hpp"

#include "desktop/teams/team_cloud_fixture.hpp"

#include <gtest/gtest.h>

namespace desktop::teams::sync {
namespace {

using testing::answer_text;

class SharedProjectSyncTest : public testing::TeamCloudTest {
protected:
  void answer_projects(const std::string& org, const std::vector<std::string>& projects) {
    std::string body = R"({"projects":[)";
    for (std::size_t i = 0; i < projects.size(); ++i)
      body += (i ? "," : "") + projects[i];
    cloud.answer("/v1/organizations/" + org + "/teams/my-projects", 200, body + "]}");
  }
};

TEST_F(SharedProjectSyncTest, ChangedIdsAreTakenBeforeTheWriteAndOnlyTheOrganizationIsPruned) {
  sign_in();
  cache("acme", {team_project("same", 1), team_project("bumped", 2), team_project("gone", 1)});
  cache("beta", {team_project("b1", 1)});
  set_packages_synced("same");
  set_packages_synced("bumped");
  answer_projects("acme",
                  {project_json("same", 1), project_json("bumped", 3),
                   project_json("new", 1, R"("organizationSlug":"beta")"), project_json("new", 1)});
  auto result = sync_shared_projects(client, "acme");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->updated_ids, (std::vector<std::string>{"bumped", "new", "new"}));
  std::vector<std::string> ids;
  for (const auto& row : result->projects)
    ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"bumped", "new", "same"}));
  EXPECT_TRUE(cached("same")->packages_synced);
  EXPECT_FALSE(cached("bumped")->packages_synced);
  EXPECT_EQ(cached("new")->organization_slug, "acme");
  EXPECT_FALSE(cached("gone"));
  EXPECT_EQ(cached_ids("beta"), std::vector<std::string>{"b1"});
  EXPECT_EQ(answer_text(sync_shared_projects(client, "acme")).find(R"("updatedIds":[])") !=
                std::string::npos,
            true);
}

TEST_F(SharedProjectSyncTest, AnEmptyAnswerRemovesNothingAndAFailureLeavesTheCacheAlone) {
  sign_in();
  cache("acme", {team_project("p1", 1)});
  answer_projects("acme", {});
  auto result = sync_shared_projects(client, "acme");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->updated_ids.empty());
  ASSERT_EQ(result->projects.size(), 1u);

  cloud.answer("/v1/organizations/acme/teams/my-projects", 500, "down");
  EXPECT_EQ(answer_text(sync_shared_projects(client, "acme")),
            R"(error: {"code":"api_error","message":"down","status":500})");
  cloud.answer("/v1/organizations/acme/teams/my-projects", 200, R"({"projects":{}})");
  EXPECT_EQ(sync_shared_projects(client, "acme").error().message.substr(0, 26),
            "Failed to parse response: ");
  EXPECT_EQ(cached_ids("acme"), std::vector<std::string>{"p1"});
  EXPECT_EQ(sync_shared_projects(client, "").error().message,
            "Organization slug must not be empty");
}

TEST_F(SharedProjectSyncTest, OrderedProjectsComeFirstThenByName) {
  sign_in();
  answer_projects("acme", {project_json("z", 1, "", "Zed"), project_json("y", 1, "", "Ann"),
                           project_json("x", 1, R"("sortOrder":1)", "Max"),
                           project_json("w", 1, R"("sortOrder":0)", "Bob")});
  auto result = sync_shared_projects(client, "acme");
  ASSERT_TRUE(result);
  std::vector<std::string> ids;
  for (const auto& row : result->projects)
    ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"w", "x", "y", "z"}));
}

} // namespace
} // namespace desktop::teams::sync
