// Launches of projects on the real pipeline against a fake Houdini: what a launch returns,
// writes and hands the session layer, what the fake Houdini is given, and the failures that
// must leave no session behind.
#include "fakes/test_time.hpp"
#include "launch_fixture.hpp"

#include "desktop/commands/launch/launch_commands.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"
#include "desktop/launch/launch_entry.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"

#include <gmock/gmock.h>

namespace desktop::launch {
namespace {

using launch_test::eventually;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Launch : public launch_test::LaunchFixture {
protected:
  std::expected<LaunchResult, AppError> launch(const std::string& id, bool dev = false,
                                               std::optional<ProfilerSpec> profiler = {}) {
    return commands::launch::launch_project_command(context(), id, dev, std::move(profiler));
  }
};

TEST_F(Launch, StartsHoudiniWithTheProjectsEnvironmentAndFollowsItsSession) {
  add_project("p1");
  auto result = launch("p1");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(result->success);
  ASSERT_TRUE(result->process_id);
  EXPECT_FALSE(result->error);
  EXPECT_FALSE(result->report_path);
  const fs::path log_path = home.path() / ".brackenfold" / "logs" / "houdini" / "houdini-p1.log";
  EXPECT_EQ(result->log_path, log_path.string());

  const auto report = fakes::fake_houdini_report(reports, static_cast<int>(*result->process_id));
  ASSERT_TRUE(report);
  const auto sessions = registry().snapshot_sessions();
  ASSERT_EQ(sessions.size(), 1u);
  const auto& env = report->at("env");
  EXPECT_EQ(env.at("BF_SESSION_ID"), sessions[0].session_id);
  EXPECT_EQ(env.at("HOUDINI_OCL_DEVICETYPE"), "GPU");
  EXPECT_EQ(env.at("BF_PROJECT_SCOPE"), "personal");
  EXPECT_EQ(env.at("HOUDINI_USER"), "Shot p1");
  EXPECT_EQ(env.at("HOUDINI_SPLASH_MESSAGE"), "Shot p1");
  EXPECT_TRUE(eventually(
      [&] {
        return registry().get_session(sessions[0].session_id)->state == SessionState::Running;
      },
      2s));

  ASSERT_TRUE(eventually([&] {
    return fakes::read_file(log_path).find("fake houdini started") != std::string::npos;
  }));
  const std::string log = fakes::read_file(log_path);
  EXPECT_EQ(log.rfind("=== Brackenfold launch @ ", 0), 0u);
  EXPECT_NE(log.find("\n  BF_DEBUG=0\n"), std::string::npos);
  EXPECT_NE(log.find("\n  BF_USER_EMAIL=<redacted len=15>\n"), std::string::npos);
  EXPECT_NE(log.find("=== Houdini stdout/stderr below ===\n"), std::string::npos);
  EXPECT_EQ(log.find(env.at("BF_SESSION_TOKEN").get<std::string>()), std::string::npos);

  ASSERT_TRUE(app.host().wait_for_events("main", 4, fakes::scaled(5s)));
  EXPECT_EQ(progress(), (std::vector<std::string>{
                            "preparing Setting up project directory...",
                            "launching Locating Houdini installation...",
                            "launching Starting Houdini...",
                            "complete Houdini launched successfully",
                        }));
  // The activity goes to the service after the launch has answered.
  ASSERT_TRUE(eventually([&] { return !cloud.requests_to("/v1/activity/launch").empty(); }));
  const auto activity = cloud.requests_to("/v1/activity/launch");
  ASSERT_EQ(activity.size(), 1u);
  EXPECT_EQ(activity[0].body,
            R"({"projectName":"Shot p1","houdiniVersion":"20.5","platform":"linux"})");
}

TEST_F(Launch, ASecondLaunchKeepsThePreviousLog) {
  add_project("p1");
  ASSERT_TRUE(launch("p1").has_value());
  const fs::path folder = home.path() / ".brackenfold" / "logs" / "houdini";
  ASSERT_TRUE(launch("p1").has_value());
  EXPECT_TRUE(fs::exists(folder / "houdini-p1.previous.log"));
  EXPECT_EQ(fakes::read_file(folder / "houdini-p1.log").rfind("=== Brackenfold launch @ ", 0), 0u);
}

TEST_F(Launch, APackageNoRegistryResolvesIsReportedAsLeftOut) {
  env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  app.listen("main", "project-packages-missing-event", 2);
  // The project's own package, and a local one linked to it that installs.
  add_project("p1", "20.5", [](Project& p) { p.package_ids = {"acme/pyro tools"}; });
  {
    auto db = db::open_db();
    const auto folder = fakes::write_package(home.path() / "ws" / "tool", "acme/tool", "1.0.0");
    ASSERT_TRUE(db::insert_local_package(*db, "acme/tool", "p1", folder.string()));
  }
  auto result = launch("p1");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(fs::exists(home.path() / ".brackenfold/projects/p1/.zel/packages"))
      << "the package that resolves is installed";

  std::vector<nlohmann::json> missing;
  for (const auto& event : app.host().events("main"))
    if (event.event == "project-packages-missing-event")
      missing.push_back(nlohmann::json::parse(event.payload_json));
  EXPECT_EQ(missing, (std::vector<nlohmann::json>{
                         {{"projectId", "p1"}, {"name", "Shot p1"}, {"packageCount", 1}}}));
  EXPECT_THAT(lines(kLaunchTarget, base::log::Level::Warn),
              ::testing::Contains(::testing::HasSubstr("acme/pyro tools")));
}

TEST_F(Launch, FailuresBeforeTheStartLeaveNoSession) {
  add_project("old", "99.0");
  auto none = launch("old");
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().code, ErrorCode::HoudiniError);
  EXPECT_EQ(none.error().message, "No Houdini installation found for version 99.0. Please "
                                  "install it from Settings > Houdini.");
  ASSERT_TRUE(app.host().wait_for_events("main", 2, fakes::scaled(5s)));
  EXPECT_EQ(progress().back(), "launching Locating Houdini installation...");

  // A linked package that requires a variable the project does not set.
  add_project("needs-var", "20.5", [](Project& p) { p.package_ids = {"acme/tool"}; });
  {
    auto db = db::open_db();
    const auto workspace = fakes::write_package(home.path() / "ws" / "tool", "acme/tool", "1.0.0",
                                                {}, "[runtime]\nMY_VAR = { method = 'set' }\n");
    ASSERT_TRUE(db::insert_dev_package(*db, "acme/tool", "needs-var", workspace.string()));
  }
  auto missing = launch("needs-var");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(missing.error().message.rfind(
                "This project is missing a required package variable: MY_VAR (from acme/tool)", 0),
            0u)
      << missing.error().message;

  // A profiler that is not installed (this machine has no Nsight Systems).
  add_project("profiled");
  auto absent = launch("profiled", false, ProfilerSpec{ProfilerKind::Nsys, std::nullopt, {}});
  ASSERT_FALSE(absent.has_value());
  EXPECT_EQ(absent.error().code, ErrorCode::HoudiniError);
  EXPECT_EQ(absent.error().message, "Failed to launch Houdini under profiler 'nsys': No such file "
                                    "or directory. Is 'nsys' installed and on PATH?");

  EXPECT_TRUE(registry().snapshot_sessions().empty());
}

TEST_F(Launch, NsysWrapsHoudiniAndTellsWhereItsReportLands) {
  // A stand-in profiler: it notes its arguments and becomes the program it was given last.
  const fs::path bin = home.path() / "bin";
  fakes::write_text(bin / "nsys",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$FAKE_HOUDINI_DIR/nsys-args\"\n"
                    "for last; do :; done\nexec \"$last\"\n");
  fs::permissions(bin / "nsys", fs::perms::owner_all);
  env.set("PATH", bin.string() + ":" + std::getenv("PATH"));
  add_project("gpu");
  auto result = launch("gpu", false, ProfilerSpec{ProfilerKind::Nsys, std::nullopt, {}});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_TRUE(result->report_path);
  const fs::path report = *result->report_path;
  EXPECT_EQ(report.parent_path(), home.path() / ".brackenfold" / "logs" / "profiles");
  EXPECT_EQ(report.extension(), ".nsys-rep");
  EXPECT_EQ(report.stem().string().rfind("gpu-", 0), 0u);

  ASSERT_TRUE(eventually([&] { return fs::exists(reports / "nsys-args"); }));
  ASSERT_TRUE(eventually([&] { return fakes::read_file(reports / "nsys-args").ends_with("\n"); }));
  std::vector<std::string> args;
  std::istringstream lines(fakes::read_file(reports / "nsys-args"));
  for (std::string line; std::getline(lines, line);)
    args.push_back(line);
  const std::string base = (report.parent_path() / report.stem()).string();
  EXPECT_EQ(args, (std::vector<std::string>{"profile", "-o", base, "--force-overwrite=true",
                                            "--trace=cuda,opengl,nvtx", "--sample=none",
                                            "--cpuctxsw=none", install.houdini().string()}));
}

} // namespace
} // namespace desktop::launch
