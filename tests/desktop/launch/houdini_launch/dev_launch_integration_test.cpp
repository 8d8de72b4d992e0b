// Dev builds and dev launches: prepack steps streamed to the console and the build log, a failed
// step as a result, a hung step ended at its limit, and a dev launch whose linked workspace is
// staged for its session and kept in step with it.
#include "fakes/test_time.hpp"
#include "launch_fixture.hpp"

#include "desktop/commands/launch/launch_commands.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/launch/dev_build.hpp"
#include "desktop/launch/launch_entry.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"

namespace desktop::launch {
namespace {

using launch_test::eventually;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DevLaunch : public launch_test::LaunchFixture {
protected:
  DevLaunch() {
    app.listen("main", "dev-build-line", 2);
    add_project("p1", "20.5", [](Project& p) { p.package_ids = {"acme/tool"}; });
  }
  // A workspace linked to p1 whose prepack step runs `script` (sh).
  fs::path link_workspace(const std::string& name, const std::string& script) {
    const auto folder = home.path() / "ws" / name.substr(name.find('/') + 1);
    fakes::write_package(folder, name, "1.0.0", {{"build.sh", script}, {"otls/readme.txt", "v1"}},
                         "[stage]\nprepack = ['build']\n[scripts]\nbuild = 'sh build.sh'\n");
    auto db = db::open_db();
    EXPECT_TRUE(db::insert_dev_package(*db, name, "p1", folder.string()));
    return folder;
  }
  DevBuildReporter reporter() {
    handle.emplace(app.handle());
    return dev_build_reporter(&*handle);
  }
};

TEST_F(DevLaunch, BuildStreamsItsStepsAndAFailedStepIsAResult) {
  link_workspace("acme/tool", "echo compiling\necho 'warn: slow' >&2\nexit 3\n");
  auto outcome = build_dev_packages(reporter(), "p1", "release");
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_TRUE(outcome->ran);
  EXPECT_FALSE(outcome->success);
  EXPECT_EQ(outcome->packages_built, 0u);
  EXPECT_EQ(outcome->failed_package, "acme/tool");
  const fs::path log_path = home.path() / ".brackenfold" / "logs" / "build" / "build-p1.log";
  EXPECT_EQ(outcome->log_path, log_path.string());

  const auto snapshot = app.handle().state<DevBuildBuffer>().snapshot();
  ASSERT_TRUE(snapshot.start);
  EXPECT_EQ(snapshot.start->seq, 1u);
  std::vector<std::string> lines;
  for (const auto& line : snapshot.lines)
    lines.push_back(line.stream + " " + line.text);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "info Providing ZEL_HOUDINI_MAJORS=20 from installed Houdini versions");
  EXPECT_EQ(lines[1], "info === Building acme/tool (profile: release) ===");
  EXPECT_EQ(lines[2], "info prepack: build");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "info $ sh build.sh"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "stdout compiling"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "stderr warn: slow"), lines.end());
  EXPECT_EQ(lines.back(), "stderr Prepack script 'build' exited with status 3 — aborting build");
  const std::string log = fakes::read_file(log_path);
  EXPECT_EQ(log.rfind("=== dev-package build (profile: release) ===\n", 0), 0u);
  EXPECT_TRUE(log.ends_with("=== build FAILED ===\n"));

  // The launch stops at the failed build, naming the package.
  auto launched = commands::launch::launch_project_command(context(), "p1", true, std::nullopt);
  ASSERT_FALSE(launched.has_value());
  EXPECT_EQ(launched.error().message,
            "Dev package build failed: acme/tool — see the build console.");
  EXPECT_TRUE(fs::exists(log_path.parent_path() / "build-p1.previous.log"));
}

// A step that cannot be prepared says why in the console and the log, not only which step.
TEST_F(DevLaunch, AStepThatCannotBePreparedSaysWhy) {
  const auto folder = link_workspace("acme/tool", "echo never\n");
  fakes::write_package(folder, "acme/tool", "1.0.0", {},
                       "[dependencies]\n'acme/lib' = '1.0.0'\n[stage]\nprepack = ['build']\n"
                       "[scripts]\nbuild = { cmd = 'sh build.sh', package-env = true }\n");
  auto outcome = build_dev_packages(reporter(), "p1", "release");
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_FALSE(outcome->success);
  const auto snapshot = app.handle().state<DevBuildBuffer>().snapshot();
  ASSERT_FALSE(snapshot.lines.empty());
  const std::string why = "Preparing package environment for script 'build': Could not read " +
                          (folder / "zel.lock").string();
  EXPECT_TRUE(snapshot.lines.back().text.starts_with(why)) << snapshot.lines.back().text;
  EXPECT_NE(snapshot.lines.back().text.find("Run 'zel install'"), std::string::npos);
  ASSERT_TRUE(outcome->log_path);
  EXPECT_NE(fakes::read_file(*outcome->log_path).find(why), std::string::npos);
}

TEST_F(DevLaunch, AHungStepIsEndedAtItsLimitAndReleasesTheGate) {
  {
    auto db = db::open_db();
    ASSERT_TRUE(db::meta_set(*db, kDevBuildTimeoutKey, "1"));
  }
  link_workspace("acme/tool", "echo waiting\nsleep 60\n");
  const auto started = std::chrono::steady_clock::now();
  auto hung = commands::launch::launch_project_command(context(), "p1", true, std::nullopt);
  ASSERT_FALSE(hung.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, fakes::scaled(20s));
  EXPECT_EQ(hung.error().message, "Dev package build failed: acme/tool — see the build console.");
  const auto snapshot = app.handle().state<DevBuildBuffer>().snapshot();
  EXPECT_EQ(snapshot.lines.back().text,
            "Prepack step ran past its time limit of 1 s and was stopped");

  // The gate is free again: the next dev launch builds and starts.
  fakes::write_text(home.path() / "ws" / "tool" / "build.sh", "echo quick\n");
  auto next = commands::launch::launch_project_command(context(), "p1", true, std::nullopt);
  ASSERT_TRUE(next.has_value()) << next.error().message;
}

TEST_F(DevLaunch, TheSessionRunsFromItsOwnStagedCopyOfTheWorkspace) {
  const auto workspace = link_workspace("acme/tool", "echo built\n");
  auto result = commands::launch::launch_project_command(context(), "p1", true, std::nullopt);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const auto report = fakes::fake_houdini_report(reports, static_cast<int>(*result->process_id));
  ASSERT_TRUE(report);
  const auto session_id = report->at("env").at("BF_SESSION_ID").get<std::string>();
  const fs::path staging = home.path() / ".brackenfold" / "session-staging" / session_id;
  const std::string package_dir = report->at("env").at("HOUDINI_PACKAGE_DIR");
  EXPECT_EQ(package_dir.rfind(staging.string(), 0), 0u) << package_dir;
  EXPECT_EQ(report->at("env").at("BF_DEBUG"), "1");
  // The staged package file points into the staging, not at the workspace.
  bool points_into_staging = false;
  for (const auto& entry : fs::directory_iterator(package_dir)) {
    if (entry.path().extension() != ".json")
      continue;
    const std::string text = fakes::read_file(entry.path());
    points_into_staging |= text.find(staging.string()) != std::string::npos;
    EXPECT_EQ(text.find(workspace.string()), std::string::npos) << text;
  }
  EXPECT_TRUE(points_into_staging);

  fakes::write_text(workspace / "otls" / "readme.txt", "v2");
  EXPECT_TRUE(eventually(
      [&] {
        for (const auto& entry : fs::recursive_directory_iterator(staging))
          if (entry.path().filename() == "readme.txt" && fakes::read_file(entry.path()) == "v2")
            return true;
        return false;
      },
      1s));
}

} // namespace
} // namespace desktop::launch
