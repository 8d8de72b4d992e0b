#include "desktop/teams/team_projects.hpp"

#include "desktop/teams/team_cloud_fixture.hpp"

#include <gtest/gtest.h>

namespace desktop::teams {
namespace {

using fakes::FakeCloud;
using testing::answer_text;

class TeamProjectsTest : public testing::TeamCloudTest {};

TEST_F(TeamProjectsTest, ACreatedProjectGetsItsTeamAndIsCachedUnderTheOrganization) {
  sign_in();
  const std::string path = "/v1/organizations/acme/teams/fx/projects";
  // The service's answer names the team by id only, and another organization.
  cloud.answer(path, 201,
               project_json("p1", 1, R"("teamId":"t-9","organizationSlug":"other","x":[1])"));
  CreateTeamProjectRequest request;
  request.name = "Shot p1";
  auto created = team_create_project(client, "acme", "fx", "Effects", request);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ(created->team_slug, "fx");
  EXPECT_EQ(created->team_name, "Effects");
  EXPECT_EQ(cloud.requests_to(path).at(0).body, R"({"name":"Shot p1"})");
  auto row = cached("p1");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->organization_slug, "acme");
  EXPECT_EQ(row->team_slug, "fx");
  EXPECT_EQ(row->team_name, "Effects");
  EXPECT_EQ(row->houdini_version, "20.5.410");

  // Team fields the service did send are kept, an empty one too.
  cloud.answer(path, 201, project_json("p2", 1, R"("teamSlug":"","teamName":"FX Team")"));
  request.include_default_package = false;
  request.platform = Platform::Linux;
  request.package_ids = std::vector<std::string>{"a/b@1"};
  created = team_create_project(client, "acme", "fx", "Effects", request);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->team_slug, "");
  EXPECT_EQ(created->team_name, "FX Team");
  EXPECT_EQ(cloud.requests_to(path).at(1).body,
            R"({"name":"Shot p1","platform":"linux","packageIds":["a/b@1"],)"
            R"("includeDefaultPackage":false})");

  // A refused package list arrives with its blockers; nothing is cached.
  cloud.answer(path, 422,
               R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"blocked",)"
               R"("details":{"blockers":[{"path":"a/b@1","slug":"a/b","reason":"ARCHIVED"}]}}})");
  auto refused = team_create_project(client, "acme", "fx", "Effects", request);
  ASSERT_FALSE(refused);
  ASSERT_TRUE(refused.error().details);
  EXPECT_EQ(base::codec::write_compact(*refused.error().details),
            R"({"kind":"package_not_publishable","blockers":[{"path":"a/b@1","slug":"a/b",)"
            R"("reason":"ARCHIVED"}]})");
  EXPECT_EQ(cached_ids("acme"), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(TeamProjectsTest, AnUpdateSendsOnlyThePresentFieldsAndANewVersionResetsPackageState) {
  sign_in();
  cache("acme", {team_project("p1", 1)});
  set_packages_synced("p1");
  const std::string path = "/v1/organizations/acme/teams/fx/projects/p1";
  cloud.answer(path, 200, project_json("p1", 1));
  UpdateTeamProjectRequest request;
  request.name = "Renamed";
  ASSERT_TRUE(team_update_project(client, "acme", "fx", "Effects", "p1", request));
  EXPECT_EQ(cloud.requests_to(path).at(0).body, R"({"name":"Renamed"})");
  EXPECT_TRUE(cached("p1")->packages_synced) << "same version: package state kept";

  cloud.answer(path, 200, project_json("p1", 2, R"("packageIds":["a/b"])"));
  ASSERT_TRUE(team_update_project(client, "acme", "fx", "Effects", "p1", {}));
  EXPECT_EQ(cloud.requests_to(path).at(1).body, "{}");
  auto row = cached("p1");
  EXPECT_FALSE(row->packages_synced);
  EXPECT_EQ(row->package_ids, std::vector<std::string>{"a/b"});
  EXPECT_EQ(row->team_name, "Effects");

  cloud.answer(path, 200, "{}");
  EXPECT_EQ(team_update_project(client, "acme", "fx", "Effects", "p1", {}).error().message,
            "Failed to parse response: missing field `id` at line 1 column 2");
  EXPECT_EQ(cached("p1")->version, 2);
}

TEST_F(TeamProjectsTest, AReorderIsWrittenIntoTheCacheInOneGo) {
  sign_in();
  cache("acme", {team_project("a", 1, "A"), team_project("b", 1, "B"), team_project("c", 1, "C")});
  const std::string path = "/v1/organizations/acme/teams/fx/projects/reorder";
  struct Case {
    fakes::ScriptedAnswer answer;
    std::vector<std::string> ordered;
    std::string outcome;
    std::vector<std::string> cached;
  };
  const std::vector<Case> cases{
      // An empty success body is enough: nothing is read from it.
      {{200, "", "application/json"}, {"c", "a", "b"}, "ok", {"c", "a", "b"}},
      {{204, "", "application/json"}, {"b", "a"}, "ok", {"b", "c", "a"}},
      {FakeCloud::json(200, R"({"ok":true})"), {"a", "c", "b", "ghost"}, "ok", {"a", "c", "b"}},
      {FakeCloud::json(200, "  \n"), {}, "ok", {"a", "c", "b"}},
      // Not JSON: the order stays as it was.
      {{200, "<html>", "text/html"},
       {"b", "c", "a"},
       R"(error: {"code":"api_error","message":"Failed to parse response: expected value at line 1 column 1"})",
       {"a", "c", "b"}},
  };
  for (const auto& c : cases) {
    cloud.answer(path, c.answer);
    EXPECT_EQ(answer_text(team_reorder_projects(client, "acme", "fx", c.ordered)), c.outcome);
    auto ids = cached_ids("acme");
    EXPECT_EQ(ids, c.cached) << c.answer.body;
  }
  EXPECT_EQ(cloud.requests_to(path).at(0).body, R"({"projectIds":["c","a","b"]})");
  EXPECT_EQ(cloud.requests_to(path).at(3).body, R"({"projectIds":[]})");
  EXPECT_EQ(cached("a")->sort_order, 0);
  EXPECT_EQ(cached("c")->sort_order, 1);
}

TEST_F(TeamProjectsTest, ADeletedProjectStaysCachedUntilTheNextSync) {
  sign_in();
  cache("acme", {team_project("p1", 1)});
  cloud.answer("/v1/organizations/acme/teams/fx/projects/p1", 204, "");
  EXPECT_EQ(answer_text(team_delete_project(client, "acme", "fx", "p1")), "ok");
  EXPECT_TRUE(cached("p1"));
  EXPECT_EQ(team_delete_project(client, "acme", "fx", "").error().message,
            "Project id must not be empty");
}

TEST_F(TeamProjectsTest, TheCrossOrganizationListIsCachedPerOrganization) {
  sign_in();
  cloud.answer("/v1/user/team-projects", 200,
               R"({"projects":[)" + project_json("p1", 1, R"("organizationSlug":"acme")") + "," +
                   project_json("p2", 1, R"("organizationSlug":"beta")") + "," +
                   project_json("p3", 1, R"("organizationSlug":"acme")") + "," +
                   project_json("p4", 1) + "]}");
  auto listed = user_list_team_projects(client);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 4u);
  EXPECT_EQ(cached_ids("acme"), (std::vector<std::string>{"p1", "p3"}));
  EXPECT_EQ(cached_ids("beta"), (std::vector<std::string>{"p2"}));
  EXPECT_FALSE(cached("p4"));
}

} // namespace
} // namespace desktop::teams
