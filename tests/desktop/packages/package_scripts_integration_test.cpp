// Package and project scripts run for real over the headless application: a run answers at
// once and its end arrives as an event, a cancel ends every run of the script, the reserved
// hooks are refused, and `bf_setup` hands back the variables it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "base/runtime/runtime.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/commands/packages/package_script_commands.hpp"
#include "desktop/commands/project/project_scripts.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/packages/running_scripts.hpp"
#include "fakes/files.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "platform/host.hpp"

namespace desktop::packages {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using nlohmann::json;

webview::Builder with_running_scripts() {
  webview::Builder builder;
  builder.manage_shared(std::make_shared<RunningScripts>());
  return builder;
}

struct Scripts : ::testing::Test {
  fakes::TempHome home;
  fakes::HeadlessApp app{with_running_scripts()};
  webview::AppHandle handle = app.handle();
  context::CommandContext context{&handle};
  base::runtime::Runtime runtime;
  fs::path folder = home.path() / "work" / "tool";
  PackageScriptsSource source = PackageScriptsPath{folder.string()};

  void SetUp() override {
    const auto bindings = bindings::build_bindings();
    app.on_main([&] {
      events::mount_event_registry(handle, bindings.event_payloads());
      return 0;
    });
    app.listen("main", "package-script-finished-event");
    app.listen("main", "script-finished-event", 2);
    const std::string os(platform::host().platform_name);
    fakes::write_package(
        folder, "acme/tool", "1.0.0",
        {{"setup.sh", "echo '{\"envVars\":{\"TOOL_HOME\":\"'\"$ZEL_PACKAGE_ROOT\"'\","
                      "\"PATH\":{\"value\":\"/opt/tool\",\"method\":\"prepend\"}}}'\n"}},
        "[scripts]\n"
        "ok = { cmd = 'sh -c \"pwd > ran.txt\"', label = 'OK' }\n"
        "fail = 'sh -c \"exit 3\"'\n"
        "long = 'sh -c \"sleep 60\"'\n"
        "bf = 'true'\n"
        "bf_setup = 'sh setup.sh'\n"
        "bf_install = 'true'\n"
        "elsewhere = { cmd = [{ when = { os = '" +
            std::string(os == "windows" ? "linux" : "windows") + "' }, set = 'x' }] }\n");
  }

  template <typename F> auto on_runtime(F f) { return runtime.spawn(std::move(f)).get(); }

  std::expected<ScriptRunResult, AppError> run(const std::string& script) {
    return on_runtime([&] { return commands::run_package_script(context, source, script); });
  }
  // The payloads of the events the page has so far, once there are `count`.
  std::vector<json> events(std::size_t count) {
    EXPECT_TRUE(app.host().wait_for_events("main", count, fakes::scaled(20s)));
    std::vector<json> out;
    for (const auto& event : app.host().events("main"))
      out.push_back(json::parse(event.payload_json));
    return out;
  }
};

TEST_F(Scripts, ARunAnswersAtOnceAndItsEndArrivesAsAnEvent) {
  const auto started = run("ok");
  ASSERT_TRUE(started && started->success);
  ASSERT_EQ(events(1)[0], (json{{"sourceKey", "path:" + folder.string()},
                                {"scriptName", "ok"},
                                {"exitCode", 0},
                                {"success", true}}));
  EXPECT_EQ(fakes::read_file(folder / "ran.txt"), folder.string() + "\n");

  ASSERT_TRUE(run("fail"));
  EXPECT_EQ(events(2)[1], (json{{"sourceKey", "path:" + folder.string()},
                                {"scriptName", "fail"},
                                {"exitCode", 3},
                                {"success", false}}));
}

TEST_F(Scripts, RefusedRunsLeaveNothingRunning) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"bf_setup", "'bf_setup' is a reserved bf_* hook and cannot be run as a user script"},
      {"bf_install", "'bf_install' is a reserved bf_* hook and cannot be run as a user script"},
      {"missing", "Script 'missing' not found in package"},
      {"elsewhere", "Script 'elsewhere' has no command for the current OS"},
  };
  for (const Case& c : cases) {
    const auto refused = run(c.script);
    ASSERT_FALSE(refused) << c.script;
    EXPECT_EQ(refused.error().code, ErrorCode::PackageError);
    EXPECT_EQ(refused.error().message, c.message);
  }
  EXPECT_TRUE(run("bf")) << "only the \"bf_\" prefix is reserved";
  EXPECT_EQ(events(1).size(), 1u);
}

TEST_F(Scripts, ACancelEndsEveryRunOfTheScriptAndRunsStartedInOneMillisecondStayApart) {
  ASSERT_TRUE(run("long"));
  ASSERT_TRUE(run("long"));
  // Two registrations in the same millisecond get two ids, both cancellable.
  auto* scripts = handle.try_state<RunningScripts>();
  ASSERT_NE(scripts, nullptr);
  EXPECT_NE(scripts->next_run_id("x:"), scripts->next_run_id("x:"));

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(on_runtime([&] { return commands::cancel_package_script(context, source, "long"); }));
  const auto all = events(3);
  EXPECT_LT(std::chrono::steady_clock::now() - started, fakes::scaled(30s));
  const json cancelled{{"sourceKey", "path:" + folder.string()},
                       {"scriptName", "long"},
                       {"exitCode", nullptr},
                       {"success", false}};
  EXPECT_EQ(std::count(all.begin(), all.end(), cancelled), 3) << "the cancel's and each waiter's";

  // Nothing left to cancel: no event.
  ASSERT_TRUE(on_runtime([&] { return commands::cancel_package_script(context, source, "long"); }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(app.host().events("main").size(), 3u);
}

TEST_F(Scripts, SetupHookVariablesComeBackAsTheResult) {
  auto result = on_runtime([&] { return commands::package_run_bf_setup(context, source); });
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->env_vars.size(), 2u);
  EXPECT_EQ(result->env_vars["TOOL_HOME"].value, folder.string());
  EXPECT_EQ(result->env_vars["PATH"].method, EnvVarMethod::Prepend);

  fakes::write_package(folder, "acme/tool", "1.0.0");
  auto missing = on_runtime([&] { return commands::package_run_bf_setup(context, source); });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Package does not declare a bf_setup hook");
}

TEST_F(Scripts, ProjectScriptsComeFromThePackagesInstalledInTheProject) {
  const fs::path store = home.path() / ".zel" / "packages";
  fakes::write_package(store / "tool@1.0.0", "acme/tool", "1.0.0", {},
                       "[scripts]\nbake = { cmd = 'sh -c \"exit 0\"', label = 'Bake' }\n"
                       "wait = { cmd = 'sleep 60', label = 'Wait' }\n");
  fakes::write_package(store / "quiet@1.0.0", "acme/quiet", "1.0.0");
  const fs::path project = home.path() / ".brackenfold" / "projects" / "p1";
  fakes::write_text(project / ".zel" / "packages" / "acme.tool.json", "{}");
  fakes::write_text(project / ".zel" / "packages" / "acme.quiet.json", "{}");

  auto listed = on_runtime([&] { return commands::get_project_scripts(context, "p1"); });
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 1u) << "a package without scripts is left out";
  EXPECT_EQ((*listed)[0].package_name, "n");
  EXPECT_EQ((*listed)[0].scripts.size(), 2u);
  EXPECT_EQ(
      on_runtime([&] { return commands::get_project_scripts(context, "never-made"); })->size(), 0u);
  EXPECT_EQ(
      on_runtime([&] { return commands::get_project_scripts(context, "../p1"); }).error().code,
      ErrorCode::ValidationError);

  ASSERT_TRUE(on_runtime([&] { return commands::run_project_script(context, "p1", "n", "bake"); }));
  EXPECT_EQ(events(1)[0], (json{{"projectId", "p1"},
                                {"packageName", "n"},
                                {"scriptName", "bake"},
                                {"exitCode", 0},
                                {"success", true}}));
  ASSERT_TRUE(on_runtime([&] { return commands::run_project_script(context, "p1", "n", "wait"); }));
  ASSERT_TRUE(
      on_runtime([&] { return commands::cancel_project_script(context, "p1", "n", "wait"); }));
  const auto all = events(3);
  EXPECT_EQ(all[1]["exitCode"], nullptr);
  EXPECT_EQ(all[2]["exitCode"], nullptr);
}

} // namespace
} // namespace desktop::packages
