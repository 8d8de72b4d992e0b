#include "desktop/teams/team_members.hpp"
#include "desktop/teams/teams.hpp"

#include "desktop/teams/team_cloud_fixture.hpp"

#include <gtest/gtest.h>

namespace desktop::teams {
namespace {

using fakes::FakeCloud;
using testing::answer_text;

class TeamsTest : public testing::TeamCloudTest {
protected:
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
  }
};

TEST_F(TeamsTest, TeamsAreListedCreatedChangedAndDeletedWithTheirBodies) {
  sign_in();
  const std::string team = R"({"id":"t1","name":"FX","slug":"fx","memberCount":7,"x":true})";
  const std::string team_out =
      R"({"id":"t1","name":"FX","slug":"fx","description":null,"isPrivate":null,)"
      R"("memberCount":7,"role":null,"sampleMembers":null,"createdAt":null,"updatedAt":null})";
  cloud.answer("/v1/organizations/acme/teams", 200, R"({"teams":[)" + team + "]}");
  EXPECT_EQ(answer_text(team_list(client, "acme")), "[" + team_out + "]");
  cloud.answer("/v1/organizations/acme/teams", 200, R"({"teams":[]})");
  EXPECT_EQ(answer_text(team_list(client, "acme")), "[]");
  cloud.answer("/v1/organizations/acme/teams", 200, R"({"team":[]})");
  EXPECT_EQ(team_list(client, "acme").error().message.substr(0, 54),
            "Failed to parse response: missing field `teams` at lin");

  cloud.answer("/v1/organizations/acme/teams", 201, team);
  EXPECT_EQ(answer_text(team_create(client, "acme", CreateTeamRequest{"FX", {}, {}})), team_out);
  EXPECT_TRUE(team_create(client, "acme", CreateTeamRequest{"FX", "Effects", false}));
  cloud.answer("/v1/organizations/acme/teams/fx", 200, team);
  EXPECT_EQ(answer_text(team_update(client, "acme", "fx", UpdateTeamRequest{})), team_out);
  cloud.answer("/v1/organizations/acme/teams/fx",
               fakes::ScriptedAnswer{200, "not read", "text/plain"});
  EXPECT_EQ(answer_text(team_delete(client, "acme", "fx")), "ok");
  EXPECT_EQ(
      sent(),
      (std::vector<std::string>{
          "GET /v1/organizations/acme/teams",
          "GET /v1/organizations/acme/teams",
          "GET /v1/organizations/acme/teams",
          R"(POST /v1/organizations/acme/teams {"name":"FX"})",
          R"(POST /v1/organizations/acme/teams {"name":"FX","description":"Effects","isPrivate":false})",
          "PUT /v1/organizations/acme/teams/fx {}",
          "DELETE /v1/organizations/acme/teams/fx",
      }));
}

TEST_F(TeamsTest, MembersAreFlattenedAndChanged) {
  sign_in();
  cloud.answer(
      "/v1/organizations/acme/teams/fx/members", 200,
      R"({"members":[{"user":{"id":"u1","name":"Ada","email":"ada@x","extra":1},)"
      R"("role":"TEAM_ADMIN","joinedAt":"2024"},{"user":{"id":"u2"},"role":"TEAM_VIEWER"}],)"
      R"("available":[{"user":{"id":"u3","avatarUrl":"https://a/3.png"},)"
      R"("organizationRole":"ADMIN"}]})");
  EXPECT_EQ(answer_text(team_list_members(client, "acme", "fx")),
            R"({"members":[{"userId":"u1","email":"ada@x","name":"Ada","avatarUrl":null,)"
            R"("role":"TEAM_ADMIN","joinedAt":"2024"},{"userId":"u2","email":"","name":null,)"
            R"("avatarUrl":null,"role":"TEAM_VIEWER","joinedAt":null}],"available":[)"
            R"({"userId":"u3","email":"","name":null,"avatarUrl":"https://a/3.png",)"
            R"("organizationRole":"ADMIN","joinedAt":null}]})");
  cloud.answer("/v1/organizations/acme/teams/fx/members", 200, R"({"members":[],"available":[]})");
  EXPECT_EQ(answer_text(team_list_members(client, "acme", "fx")),
            R"({"members":[],"available":[]})");
  EXPECT_EQ(cloud.requests().back().target,
            "/v1/organizations/acme/teams/fx/members?include=available");

  cloud.clear_requests();
  cloud.answer("/v1/organizations/acme/teams/fx/members", 201,
               R"({"user":{"id":"u3","name":null},"role":"TEAM_MEMBER","more":[1]})");
  EXPECT_EQ(answer_text(team_add_member(client, "acme", "fx", {"u3", "TEAM_MEMBER"})),
            R"({"userId":"u3","email":"","name":null,"avatarUrl":null,"role":"TEAM_MEMBER",)"
            R"("joinedAt":null})");
  cloud.answer("/v1/organizations/acme/teams/fx/members", 201, R"({"user":{},"role":"x"})");
  EXPECT_EQ(team_add_member(client, "acme", "fx", {"u3", "x"}).error().message.substr(0, 49),
            "Failed to parse response: missing field `id` at l");
  cloud.answer("/v1/organizations/acme/teams/fx/members/u%203",
               fakes::ScriptedAnswer{200, "", "application/json"});
  EXPECT_EQ(answer_text(team_update_member(client, "acme", "fx", "u 3", {"TEAM_ADMIN"})), "ok");
  cloud.answer("/v1/organizations/acme/teams/fx/members/u%203", 204, "");
  EXPECT_EQ(answer_text(team_remove_member(client, "acme", "fx", "u 3")), "ok");
  EXPECT_EQ(
      sent(),
      (std::vector<std::string>{
          R"(POST /v1/organizations/acme/teams/fx/members {"userId":"u3","role":"TEAM_MEMBER"})",
          R"(POST /v1/organizations/acme/teams/fx/members {"userId":"u3","role":"x"})",
          R"(PUT /v1/organizations/acme/teams/fx/members/u%203 {"role":"TEAM_ADMIN"})",
          "DELETE /v1/organizations/acme/teams/fx/members/u%203",
      }));
}

TEST_F(TeamsTest, SlugsGoAsOneEncodedSegmentAndNonSegmentsAreRefused) {
  sign_in();
  cloud.route_prefix("/v1/organizations/", [](const fakes::LoggedRequest&) {
    return FakeCloud::json(200, R"({"teams":[]})");
  });
  ASSERT_TRUE(team_list(client, "acme corp&co"));
  ASSERT_TRUE(team_list(client, "a/../b?x=1#y"));
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "GET /v1/organizations/acme%20corp%26co/teams",
                        "GET /v1/organizations/a%2F..%2Fb%3Fx%3D1%23y/teams",
                    }));
  cloud.clear_requests();
  EXPECT_EQ(
      answer_text(team_list(client, "")),
      R"(error: {"code":"validation_error","message":"Organization slug must not be empty"})");
  EXPECT_EQ(team_delete(client, "acme", ".").error().message, "Team slug cannot be '.'");
  EXPECT_EQ(team_remove_member(client, "acme", "fx", "..").error().message,
            "User id cannot be '..'");
  EXPECT_EQ(team_list_my_projects(client, "..").error().code, ErrorCode::ValidationError);
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(TeamsTest, FailuresKeepTheServicesTextAndSignedOutSendsNothing) {
  EXPECT_EQ(answer_text(team_list(client, "acme")),
            R"(error: {"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_EQ(team_create(client, "acme", {"FX", {}, {}}).error().status, 401);
  EXPECT_EQ(team_list_members(client, "acme", "fx").error().status, 401);
  EXPECT_EQ(team_add_member(client, "acme", "fx", {"u", "r"}).error().status, 401);
  EXPECT_TRUE(cloud.requests().empty());

  sign_in();
  const std::string envelope = R"({"error":{"code":"NOT_FOUND","message":"No such team"}})";
  cloud.answer("/v1/organizations/acme/teams/fx", 404, envelope);
  EXPECT_EQ(
      answer_text(team_update(client, "acme", "fx", {})),
      R"(error: {"code":"api_error","message":")" +
          std::string(R"({\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"No such team\"}})") +
          R"(","status":404})");
}

TEST_F(TeamsTest, MyProjectsAreMirroredUnderTheOrganizationAsked) {
  sign_in();
  cloud.answer("/v1/organizations/acme/teams/my-projects", 200,
               R"({"projects":[)" +
                   project_json("p1", 3, R"("teamSlug":"fx","organizationSlug":"elsewhere")") +
                   "," + project_json("p2", 1) + "]}");
  auto listed = team_list_my_projects(client, "acme");
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].organization_slug, "elsewhere") << "the answer is returned unchanged";
  EXPECT_EQ(cached_ids("acme"), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(cached("p1")->team_slug, "fx");

  // An empty list writes nothing and removes nothing.
  cloud.answer("/v1/organizations/acme/teams/my-projects", 200, R"({"projects":[]})");
  EXPECT_EQ(answer_text(team_list_my_projects(client, "acme")), "[]");
  EXPECT_EQ(cached_ids("acme").size(), 2u);

  // A cache that cannot be written costs only a warning.
  std::filesystem::remove(home.path() / ".brackenfold" / "projects.db");
  std::filesystem::create_directory(home.path() / ".brackenfold" / "projects.db");
  cloud.answer("/v1/organizations/acme/teams/my-projects", 200,
               R"({"projects":[)" + project_json("p3", 1) + "]}");
  ASSERT_TRUE(team_list_my_projects(client, "acme"));
  const auto warnings = lines("brackenfold_desktop_lib::commands::teams", base::log::Level::Warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("team_list_my_projects: shared_project_cache mirror skipped "
                                      "(db open): Failed to open database: "))
      << warnings[0];
}

} // namespace
} // namespace desktop::teams
