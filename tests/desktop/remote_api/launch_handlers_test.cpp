// The remote commands that start Houdini and hython, over launches the test answers: the request
// each reads from its arguments, and the answer built from the launch's outcome.
#include "desktop/remote_api/handlers/launch_handlers.hpp"

#include "base/codec/value.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/session/registry.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

namespace desktop::remote_api {
namespace {

using Json = nlohmann::json;
using launch::LaunchRequest;

LaunchResult started(std::uint32_t pid) {
  LaunchResult result;
  result.success = true;
  result.process_id = pid;
  result.log_path = "/logs/launch.log";
  return result;
}

TEST(RemoteLaunch, LaunchProjectAsksTheLauncherAndAnswersItsOutcome) {
  std::vector<LaunchRequest> asked;
  std::expected<LaunchResult, AppError> outcome = started(4242);
  const LaunchHoudini launcher = [&](const LaunchRequest& request) {
    asked.push_back(request);
    return outcome;
  };
  const auto answer = handle_launch_project_with(
      Json{{"project_id", "p-1"}, {"use_dev_overrides", true}, {"profiler", "vtune"}}, launcher);
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(*answer, base::codec::to_value(started(4242)));
  EXPECT_EQ((*answer)["processId"], 4242);
  EXPECT_FALSE(answer->contains("keptInstalledPackages")) << "left out when nothing was kept";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].project_id, "p-1");
  EXPECT_TRUE(asked[0].use_dev_overrides);
  ASSERT_TRUE(asked[0].profiler);
  EXPECT_EQ(asked[0].profiler->kind, launch::ProfilerKind::Vtune);
  EXPECT_FALSE(asked[0].hip_file) << "a remote launch never reopens a scene";

  ASSERT_TRUE(handle_launch_project_with(Json{{"project_id", "p-2"}}, launcher));
  EXPECT_FALSE(asked[1].use_dev_overrides);
  EXPECT_FALSE(asked[1].profiler);

  // What an offline launch kept at its installed version, under the name the page reads.
  LaunchResult kept = started(4243);
  kept.kept_installed_packages = std::vector<std::string>{"acme/tool@1.0.0"};
  outcome = kept;
  const auto offline = handle_launch_project_with(Json{{"project_id", "p-1"}}, launcher);
  ASSERT_TRUE(offline.has_value());
  EXPECT_EQ((*offline)["keptInstalledPackages"], Json::array({"acme/tool@1.0.0"}));

  outcome = std::unexpected(AppError{ErrorCode::HoudiniError, "No Houdini 20.5 installed"});
  const auto failed = handle_launch_project_with(Json{{"project_id", "p-1"}}, launcher);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, ErrorCode::HoudiniError);
  EXPECT_EQ(failed.error().message, "No Houdini 20.5 installed");

  const auto refused = handle_launch_project_with(Json{{"use_dev_overrides", true}}, launcher);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(asked.size(), 4u) << "a request without a project never reaches the launcher";
}

TEST(RemoteLaunch, RunHythonHandsOverEveryArgumentAndAnswersTheRun) {
  std::vector<HythonRun> asked;
  launch::HythonResult ran;
  ran.exit_code = 0;
  ran.stdout_text = "42\n";
  ran.duration_ms = 1500;
  ran.hython_path = "/opt/hfs20.5/bin/hython";
  const RunHython runner = [&](HythonRun run) {
    asked.push_back(std::move(run));
    return std::expected<launch::HythonResult, AppError>(ran);
  };
  const auto answer = handle_run_hython_with(Json{{"project_id", "p-1"},
                                                  {"script_path", "/work/bake.py"},
                                                  {"args", {"--frames", "1-10"}},
                                                  {"timeout_secs", 600},
                                                  {"max_memory_mb", 0}},
                                             runner);
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(*answer, base::codec::to_value(ran));
  EXPECT_EQ(answer->dump(), base::codec::to_value(ran).dump()) << "members in byte order";
  EXPECT_FALSE(answer->contains("kept_installed_packages")) << "left out when nothing was kept";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].project_id, "p-1");
  EXPECT_FALSE(asked[0].code);
  EXPECT_EQ(asked[0].script_path, "/work/bake.py");
  EXPECT_EQ(asked[0].args, (std::vector<std::string>{"--frames", "1-10"}));
  EXPECT_FALSE(asked[0].use_dev_overrides);
  EXPECT_EQ(asked[0].timeout_secs, 600u);
  EXPECT_EQ(asked[0].max_memory_mb, 0u) << "0 turns the watchdog off, so it must arrive as 0";

  // What an offline run kept at its installed version, under the name the tool's description
  // gives an agent.
  ran.kept_installed_packages = std::vector<std::string>{"acme/tool@1.0.0"};
  const auto offline = handle_run_hython_with(Json{{"project_id", "p-1"}, {"code", "1"}}, runner);
  ASSERT_TRUE(offline.has_value());
  EXPECT_EQ((*offline)["kept_installed_packages"], Json::array({"acme/tool@1.0.0"}));

  EXPECT_FALSE(
      handle_run_hython_with(Json{{"project_id", "p-1"}, {"timeout_secs", "soon"}}, runner));
  EXPECT_EQ(asked.size(), 2u);
}

class RemoteRestart : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(db::init_db_with_recovery()); }
  context::CommandContext context() { return context::CommandContext{&handle_}; }
  session::SessionRegistry registry() { return handle_.state<session::SessionRegistry>(); }

  fakes::TempHome home_;
  fakes::HeadlessApp app_{[] {
    webview::Builder builder;
    builder.manage(session::SessionRegistry{});
    return builder;
  }()};
  webview::AppHandle handle_ = app_.handle();
};

TEST_F(RemoteRestart, SessionsRestartRelaunchesThroughTheLauncherItIsGiven) {
  struct Relaunch {
    std::string project_id;
    bool dev;
    std::optional<std::string> hip_file;
  };
  std::vector<Relaunch> asked;
  const commands::RelaunchProject relaunch = [&](const context::CommandContext&,
                                                 const std::string& project_id, bool dev,
                                                 const std::optional<std::string>& hip_file) {
    asked.push_back({project_id, dev, hip_file});
    return std::expected<LaunchResult, AppError>(started(77));
  };
  const auto session = registry().register_new_session("p-1", SessionSource::Spawned);
  registry().update_session(session.session_id, [](Session& s) { s.hip_file = "/shots/a.hip"; });

  const auto answer = handle_sessions_restart_with(
      context(), Json{{"session_id", session.session_id}, {"use_dev_overrides", true}}, relaunch);
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(*answer, base::codec::to_value(started(77)));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].project_id, "p-1");
  EXPECT_TRUE(asked[0].dev);
  EXPECT_EQ(asked[0].hip_file, "/shots/a.hip");

  const auto unknown =
      handle_sessions_restart_with(context(), Json{{"session_id", "nope"}}, relaunch);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message, "Unknown session");
  EXPECT_EQ(asked.size(), 1u);
}

} // namespace
} // namespace desktop::remote_api
