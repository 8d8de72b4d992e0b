#include "desktop/teams/sync/team_project_refresh.hpp"

#include "desktop/db/team_drafts.hpp"
#include "desktop/teams/team_cloud_fixture.hpp"

#include <gtest/gtest.h>

namespace desktop::teams::sync {
namespace {

using testing::answer_text;

class TeamProjectRefreshTest : public testing::TeamCloudTest {
protected:
  void SetUp() override {
    TeamCloudTest::SetUp();
    TeamProject p = team_project("p1", 2, "Hero");
    p.description = "published";
    p.env_vars = EnvVars{{"JOB", "/jobs/hero"}};
    p.package_ids = std::vector<std::string>{"a/b"};
    cache("acme", {p});
  }
  void draft(std::string_view data, std::string_view id = "p1") {
    auto db = db::open_db();
    ASSERT_TRUE(db->execute("INSERT OR REPLACE INTO team_project_drafts (project_id, org_slug, "
                            "team_slug, data, updated_at) VALUES (?1, 'acme', 'fx', ?2, 'now')",
                            id, data)
                    .has_value());
  }
  void versions(int p1_version) {
    cloud.answer("/v1/organizations/acme/teams/my-projects/versions", 200,
                 fmt::format(R"({{"versions":[{{"id":"p0","version":1,"updatedAt":"x"}},)"
                             R"({{"id":"p1","version":{},"updatedAt":"x"}}]}})",
                             p1_version));
  }
  std::vector<std::string> sync_logs(base::log::Level level) {
    return lines("brackenfold_desktop_lib::commands::sync", level);
  }
};

TEST_F(TeamProjectRefreshTest, ACurrentRowCostsOneRequestAndAnOldOneIsFetchedAgain) {
  sign_in();
  versions(2);
  const std::string cached_at = cached("p1")->cached_at;
  auto project = refresh_team_project_for_action(client, "p1", "acme");
  ASSERT_TRUE(project) << project.error().message;
  EXPECT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cached("p1")->cached_at, cached_at);
  EXPECT_EQ(project->name, "Hero");
  EXPECT_EQ(project->organization_slug, "acme");
  EXPECT_EQ(project->sync_status, SyncStatus::Synced);
  EXPECT_FALSE(project->remote_id);
  EXPECT_EQ(project->created_at, project->last_used);

  versions(3);
  cloud.answer("/v1/organizations/acme/teams/my-projects", 200,
               R"({"projects":[)" +
                   project_json("p1", 3, R"("packageIds":["a/b","c/d"])", "Hero 3") + "," +
                   project_json("p0", 1) + "]}");
  project = refresh_team_project_for_action(client, "p1", "acme");
  ASSERT_TRUE(project);
  EXPECT_EQ(cloud.requests().size(), 3u);
  EXPECT_EQ(project->name, "Hero 3");
  EXPECT_EQ(project->package_ids, (std::vector<std::string>{"a/b", "c/d"}));
  EXPECT_EQ(cached("p0")->organization_slug, "acme");
}

TEST_F(TeamProjectRefreshTest, AProjectTheServiceNoLongerListsFailsWithItsOwn404) {
  sign_in();
  cloud.answer("/v1/organizations/acme/teams/my-projects/versions", 200, R"({"versions":[]})");
  EXPECT_EQ(answer_text(refresh_team_project_for_action(client, "p1", "acme")),
            R"(error: {"code":"api_error","message":"Team project p1 is not in acme's )"
            R"(server-side project list","status":404})");
  EXPECT_EQ(refresh_team_project_for_action(client, "p1", "..").error().code,
            ErrorCode::ValidationError);
  cloud.clear_requests();
  std::filesystem::remove(credentials_file());
  EXPECT_EQ(refresh_team_project_for_action(client, "p1", "acme").error().message,
            "Not authenticated");
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(TeamProjectRefreshTest, TheDraftIsLaidOverThePublishedProject) {
  struct Case {
    std::string data;
    std::string name;
    std::optional<std::string> description;
    std::string houdini_version;
    EnvVars env;
    std::vector<std::string> packages;
  };
  const EnvVars published_env{{"JOB", "/jobs/hero"}};
  const std::vector<Case> cases{
      {R"({"envVars":{}})", "Hero", "published", "20.5.410", {}, {"a/b"}},
      {R"({"description":null,"name":"Draft"})",
       "Draft",
       "published",
       "20.5.410",
       published_env,
       {"a/b"}},
      {R"({"unknown":1,"platform":"linux"})",
       "Hero",
       "published",
       "20.5.410",
       published_env,
       {"a/b"}},
      {R"({"houdiniVersion":"21.0","packageIds":[],"description":""})",
       "Hero",
       "",
       "21.0",
       published_env,
       {}},
      {R"({"packageIds":"x"})", "Hero", "published", "20.5.410", published_env, {"a/b"}},
      {R"(not json)", "Hero", "published", "20.5.410", published_env, {"a/b"}},
  };
  for (const auto& c : cases) {
    draft(c.data);
    auto project = resolve_shared_project_with_draft("p1", "acme");
    ASSERT_TRUE(project) << c.data << ": " << project.error().message;
    EXPECT_EQ(project->name, c.name) << c.data;
    EXPECT_EQ(project->description, c.description) << c.data;
    EXPECT_EQ(project->houdini_version, c.houdini_version) << c.data;
    EXPECT_EQ(project->env_vars, c.env) << c.data;
    EXPECT_EQ(project->package_ids, c.packages) << c.data;
  }
  const auto infos = sync_logs(base::log::Level::Info);
  EXPECT_EQ(infos.size(), 4u);
  EXPECT_EQ(infos.at(0), "Applying unpublished draft overlay to team project p1");
  const auto warnings = sync_logs(base::log::Level::Warn);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(warnings[0].starts_with("Draft overlay parse failed for p1: invalid type: string"))
      << warnings[0];
  EXPECT_TRUE(warnings[1].starts_with("Pre-action draft lookup failed for p1: Corrupt "))
      << warnings[1];
  EXPECT_EQ(cached("p1")->name, "Hero") << "the row is never changed by the overlay";
}

TEST_F(TeamProjectRefreshTest, ARowWithoutHoudiniVersionFailsEvenWhenTheDraftHasOne) {
  TeamProject p = team_project("p2", 1);
  p.houdini_version.reset();
  cache("acme", {p});
  draft(R"({"houdiniVersion":"21.0"})", "p2");
  EXPECT_EQ(answer_text(resolve_shared_project_with_draft("p2", "acme")),
            R"(error: {"code":"validation_error","message":"Shared project has no Houdini )"
            R"(version set"})");
  EXPECT_EQ(resolve_shared_project_with_draft("p9", "acme").error().message.substr(0, 34),
            "Shared project not found in cache:");
}

} // namespace
} // namespace desktop::teams::sync
