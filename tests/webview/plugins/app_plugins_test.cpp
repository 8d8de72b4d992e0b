// The window-state, log and process plugins on a headless application.
#include "plugin_test_support.hpp"

#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/test_dirs.hpp"
#include "webview/plugins/log/log_plugin.hpp"
#include "webview/plugins/process/process_plugin.hpp"
#include "webview/plugins/window_state/window_state_plugin.hpp"

using namespace plugin_test;
namespace fs = std::filesystem;

namespace {

const Module kWindowState{"window-state", {"filename", "restore_state", "save_window_state"}};

webview::WindowStateOptions state_in(const fs::path& dir) {
  webview::WindowStateOptions options;
  options.dir = dir;
  options.filter = [](std::string_view label) { return label != "logs" && label != "cropper"; };
  return options;
}

fs::path fresh_dir(const char* name) {
  const auto dir = fakes::test_dir_root(BF_TEST_BINARY_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

} // namespace

TEST(WindowStateFile, ReadsWhatItWritesAndSkipsBrokenRecords) {
  webview::SavedWindowStates states;
  states["main"] = {1024, 700.5, -1900, 40, true, false, true, false};
  const auto text = webview::serialize_window_states(states);
  EXPECT_EQ(webview::parse_window_states(text), states);
  const auto mixed = webview::parse_window_states(
      R"({"main":{"width":800,"height":600,"x":1,"y":2},"bad":{"width":-1,"height":5,"x":0,"y":0},)"
      R"("worse":"text","huge":{"width":800,"height":600,"x":1e12,"y":0}})");
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(mixed->size(), 1u);
  EXPECT_TRUE(mixed->at("main").visible);
  EXPECT_FALSE(webview::parse_window_states("not json").has_value());
}

TEST(WindowState, SavesAndRestoresByLabelLeavingFilteredWindowsAlone) {
  const auto dir = fresh_dir("window-state-roundtrip");
  {
    PluginApp app(context_granting({kWindowState}),
                  plugins(webview::make_window_state_plugin(state_in(dir))));
    EXPECT_EQ(app.call("plugin:window-state|filename").value, ".window-state.json");
    app.on_main([&] {
      auto* main = app.handle().window("main");
      (void)main->set_size({900, 640});
      (void)main->set_outer_position({300, 200});
      (void)main->maximize();
      auto* logs = app.handle().window("logs");
      (void)logs->set_outer_position({5, 5});
      return 0;
    });
    // A maximized window keeps the placement it had before.
    EXPECT_TRUE(app.call("plugin:window-state|save_window_state", {{"flags", 63}}).ok);
  }
  const auto saved = webview::parse_window_states(fakes::read_file(dir / ".window-state.json"));
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 1u) << "logs and cropper are left out";
  const auto& main = saved->at("main");
  EXPECT_EQ(std::tuple(main.width, main.height, main.x, main.y, main.maximized),
            std::tuple(900.0, 640.0, 300, 200, true));

  PluginApp again(context_granting({kWindowState}),
                  plugins(webview::make_window_state_plugin(state_in(dir))));
  const auto restored = again.on_main([&] {
    auto* w = again.handle().window("main");
    return std::tuple(w->inner_size()->width, w->inner_size()->height, w->outer_position()->x,
                      w->outer_position()->y, *w->is_maximized(),
                      again.handle().window("logs")->outer_position()->x);
  });
  EXPECT_EQ(restored, std::tuple(900u, 640u, 300, 200, true, 0));
}

TEST(WindowState, SavesAtExitAndIgnoresAnUnreadableFileOrAnOffScreenPosition) {
  const auto dir = fresh_dir("window-state-exit");
  std::ofstream(dir / ".window-state.json") << "{broken";
  {
    PluginApp app(context_granting({kWindowState}),
                  plugins(webview::make_window_state_plugin(state_in(dir))));
    app.on_main([&] {
      return app.handle().window("main")->set_outer_position({40, 50}).has_value();
    });
  }
  auto saved = webview::parse_window_states(fakes::read_file(dir / ".window-state.json"));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->at("main").x, 40);

  (*saved)["main"].x = 50'000; // a monitor that is gone
  std::ofstream(dir / ".window-state.json") << webview::serialize_window_states(*saved);
  PluginApp again(context_granting({kWindowState}),
                  plugins(webview::make_window_state_plugin(state_in(dir))));
  EXPECT_EQ(again.on_main([&] { return again.handle().window("main")->outer_position()->x; }), 0);
}

TEST(LogPlugin, PageMessagesReachTheLogAtTheirLevel) {
  bool configured = false;
  PluginApp app(context_granting({{"log", {"log"}}}), plugins(webview::make_log_plugin([&] {
                  configured = true;
                  return base::log::LoggerConfig{};
                })));
  EXPECT_TRUE(configured);
  // The plugin installed its own logger over the capture; put the capture back.
  base::log::set_backend(nullptr);
  fakes::CapturingLog capture;
  EXPECT_TRUE(app.call("plugin:log|log",
                       {{"level", 4}, {"message", "disk almost full"}, {"location", "settings"}})
                  .ok);
  EXPECT_TRUE(app.call("plugin:log|log", {{"level", 5}, {"message", "boom"}}).ok);
  EXPECT_FALSE(app.call("plugin:log|log", {{"level", 9}, {"message", "x"}}).ok);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (fakes::LogRecord{"webview::page::settings", base::log::Level::Warn,
                                          "disk almost full"}));
  EXPECT_EQ(records[1].target, "webview::page");
}

TEST(ProcessPlugin, ExitEndsTheLoopWithTheCode) {
  PluginApp app(context_granting({{"process", {"exit", "restart"}}}),
                plugins(webview::make_process_plugin()));
  EXPECT_FALSE(app.call("logs", "plugin:process|exit", {{"code", 3}}).ok);
  EXPECT_FALSE(app.call("plugin:process|exit", {{"code", "three"}}).ok);
  EXPECT_TRUE(app.call("plugin:process|exit", {{"code", 7}}).ok);
  EXPECT_EQ(app.join(), 7);
}
