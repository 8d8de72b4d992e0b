// Launches and headless runs of team projects: the cached project is brought up to the
// service's version first, the user's unpublished draft is laid over it, and the start carries
// the team scope; a refresh that fails ends the launch before anything starts.
#include "fakes/test_time.hpp"
#include "launch_fixture.hpp"

#include "desktop/commands/launch/hython_commands.hpp"
#include "desktop/commands/launch/launch_commands.hpp"
#include "desktop/db/sync_cache.hpp"
#include "desktop/launch/launch_entry.hpp"

namespace desktop::launch {
namespace {

using namespace std::chrono_literals;

constexpr const char* kVersionsPath = "/v1/organizations/acme/teams/my-projects/versions";

class TeamLaunch : public launch_test::LaunchFixture {
protected:
  TeamLaunch() {
    TeamProject project;
    project.id = "t1";
    project.name = "Hero";
    project.team_name = "FX";
    project.team_slug = "fx";
    project.houdini_version = "20.5";
    project.version = 4;
    project.env_vars = EnvVars{{"HOUDINI_OTLSCAN_PATH", "published"}};
    project.include_default_package = false;
    auto db = db::open_db();
    EXPECT_TRUE(db::upsert_cache(*db, {project}, "acme").has_value());
    // The user's unpublished edit of the asset search path.
    EXPECT_TRUE(db->execute("INSERT INTO team_project_drafts (project_id, org_slug, team_slug, "
                            "data, updated_at) VALUES ('t1', 'acme', 'fx', ?1, 'now')",
                            R"({"envVars":{"HOUDINI_OTLSCAN_PATH":"draft"}})")
                    .has_value());
  }
  // The service lists one project of the organization, at the cached version.
  void list_version_of(std::string_view id) {
    cloud.answer(kVersionsPath, 200,
                 fmt::format(R"({{"versions":[{{"id":"{}","version":4,"updatedAt":"x"}}]}})", id));
  }
  std::optional<std::string> last_used() {
    auto db = db::open_db();
    auto row = db->query_first("SELECT last_used FROM shared_project_cache WHERE id = 't1'");
    EXPECT_TRUE(row && *row);
    return (*row)->optional_text(0).value();
  }
};

TEST_F(TeamLaunch, StartsTheRefreshedProjectWithItsDraftAsATeamProject) {
  list_version_of("t1");
  EXPECT_FALSE(last_used());
  auto result = commands::launch::launch_project_command(context(), "t1", false, std::nullopt);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const auto report = fakes::fake_houdini_report(reports, static_cast<int>(*result->process_id));
  ASSERT_TRUE(report);
  const auto& env = report->at("env");
  EXPECT_EQ(env.at("BF_PROJECT_SCOPE"), "team");
  EXPECT_EQ(env.at("BF_ORGANIZATION_SLUG"), "acme");
  EXPECT_EQ(env.at("HOUDINI_OTLSCAN_PATH"), "draft");
  EXPECT_EQ(env.at("HOUDINI_USER"), "Hero");
  EXPECT_EQ(result->log_path,
            (home.path() / ".brackenfold" / "logs" / "houdini" / "houdini-t1.log").string());
  EXPECT_TRUE(last_used()) << "a team project's use is stamped on its cached row";

  ASSERT_TRUE(app.host().wait_for_events("main", 5, fakes::scaled(5s)));
  EXPECT_EQ(progress().front(), "syncing Checking for updates...");
  EXPECT_EQ(progress().back(), "complete Houdini launched successfully");
}

TEST_F(TeamLaunch, ARefreshThatFailsEndsTheLaunchAfterTheSyncingStep) {
  list_version_of("other");
  auto gone = commands::launch::launch_project_command(context(), "t1", false, std::nullopt);
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().message, "Team project t1 is not in acme's server-side project list");

  cloud.answer(kVersionsPath, 500, R"({"error":"down"})");
  auto down = commands::launch::launch_project_command(context(), "t1", false, std::nullopt);
  ASSERT_FALSE(down.has_value());

  EXPECT_EQ(progress(), (std::vector<std::string>{"syncing Checking for updates...",
                                                  "syncing Checking for updates..."}));
  EXPECT_TRUE(registry().snapshot_sessions().empty());
}

TEST_F(TeamLaunch, AHeadlessRunSeesTheDraftAndTheTeamScope) {
  list_version_of("t1");
  auto result = commands::launch::run_hython(
      context(), "t1",
      "import os\nprint(os.environ['HOUDINI_OTLSCAN_PATH'], os.environ['BF_PROJECT_SCOPE'])",
      std::nullopt, std::nullopt, false, std::nullopt, 0);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->stdout_text, "draft team\n");
  EXPECT_FALSE(last_used()) << "a headless run is no use of the project";
}

} // namespace
} // namespace desktop::launch
