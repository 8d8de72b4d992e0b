// A later start of the program hands its command line to the running instance and ends.
#include "fakes/test_time.hpp"
#include "plugin_test_support.hpp"

#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "platform/process/process.hpp"
#include "webview/plugins/deep_link/deep_link_plugin.hpp"
#include "webview/plugins/single_instance/single_instance_plugin.hpp"

#include <condition_variable>
#include <mutex>

using namespace plugin_test;
namespace fs = std::filesystem;

TEST(SingleInstance, ALaterStartHandsOverItsArgumentsAndEndsWithZero) {
  fakes::TempHome home;
  fakes::ScopedEnv env("XDG_RUNTIME_DIR", (home.path() / "run").string());
  fs::create_directories(home.path() / "run");
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::vector<std::string>, std::string>> starts;
  webview::SingleInstanceOptions options;
  options.on_second_instance = [&](const webview::AppHandle&, const std::vector<std::string>& argv,
                                   const std::string& cwd) {
    std::lock_guard lock(mutex);
    starts.emplace_back(argv, cwd);
    changed.notify_all();
  };
  auto context = context_granting({{"core:event", {"listen"}}});
  context.config.plugins["deep-link"] = R"({"desktop":{"schemes":["brackenfold"]}})";
  PluginApp app(std::move(context),
                plugins(webview::make_single_instance_plugin(options),
                        webview::make_deep_link_plugin({.register_at_start = false})));
  ASSERT_TRUE(
      app.call("plugin:event|listen",
               {{"event", "deep-link://new-url"}, {"target", {{"kind", "Any"}}}, {"handler", 1}})
          .ok);

  const auto run = [&](std::vector<std::string> args) {
    platform::SpawnOptions probe;
    probe.program = BF_SINGLE_INSTANCE_PROBE;
    probe.args = std::move(args);
    probe.working_dir = home.path();
    auto child = platform::spawn(probe);
    EXPECT_TRUE(child.has_value());
    const auto status = child->wait_for(fakes::scaled(std::chrono::seconds(20)));
    EXPECT_TRUE(status.has_value() && status->has_value());
    return status && *status ? (*status)->code : -1;
  };
  EXPECT_EQ(run({"brackenfold://callback?code=1&state=2"}), 0);
  EXPECT_EQ(run({"brackenfold://a", "--extra"}), 0);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, fakes::scaled(std::chrono::seconds(10)),
                                 [&] { return starts.size() == 2; }));
  }
  EXPECT_EQ(starts[0].first, (std::vector<std::string>{BF_SINGLE_INSTANCE_PROBE,
                                                       "brackenfold://callback?code=1&state=2"}));
  EXPECT_EQ(starts[0].second, home.path().string());
  EXPECT_EQ(starts[1].first.size(), 3u);
  // Only the link that was the sole argument reached the pages.
  ASSERT_TRUE(app.host().wait_for_events("main", 1, fakes::scaled(std::chrono::seconds(5))));
  const auto events = app.host().events("main");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload_json, R"(["brackenfold://callback?code=1&state=2"])");

  // Once the first instance is gone, a start is the first instance itself.
  app.stop(0);
  EXPECT_EQ(run({}), 3);
}
