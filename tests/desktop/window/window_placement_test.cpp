// The main window's placement on the headless host: the record written from the window, the
// restore that moves it back, the maximized round trip, the settle time of a drag, and
// closing to the tray.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/codec/json.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/commands/window/window_commands.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/window/minimize_to_tray.hpp"
#include "desktop/window/window_placement.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "webview/tray/tray_icon.hpp"

namespace desktop::window {
namespace {

using namespace std::chrono_literals;

struct Placement : ::testing::Test {
  fakes::TempHome home;
  void SetUp() override { ASSERT_TRUE(db::init_db_with_recovery()); }

  std::optional<std::string> record() {
    auto db = db::open_db();
    EXPECT_TRUE(db);
    auto value = db::meta_get(*db, kMainWindowPlacementKey);
    EXPECT_TRUE(value);
    return value ? *value : std::nullopt;
  }
  void store(std::string_view value) {
    auto db = db::open_db();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db::meta_set(*db, kMainWindowPlacementKey, value));
  }
};

TEST_F(Placement, TheRecordHoldsTheMonitorAndTheOuterBounds) {
  fakes::HeadlessApp app({}, [](webview::WindowConfig& main) {
    main.x = 100;
    main.y = 50;
    main.width = 1000;
    main.height = 700;
  });
  persist_window_placement(app.handle()); // from this thread: asks the main thread
  EXPECT_EQ(record(),
            R"({"monitor_name":"headless-0","monitor":{"x":0,"y":0,"width":1920,"height":1080},)"
            R"("window":{"x":100,"y":50,"width":1000,"height":700}})");

  // A minimized window leaves the record as it was, silently.
  store("kept");
  fakes::CapturingLog log;
  app.on_main([&] { return app.handle().window("main")->minimize(); });
  persist_window_placement(app.handle());
  EXPECT_EQ(record(), "kept");
  EXPECT_TRUE(log.records().empty());
}

TEST_F(Placement, RestoreMovesTheWindowBackOntoItsMonitor) {
  fakes::HeadlessApp app;
  // Saved on the same monitor, which has moved; the window kept its offset from the old origin.
  store(R"({"monitor_name":"headless-0","monitor":{"x":1920,"y":0,"width":1920,"height":1080},)"
        R"("window":{"x":2020,"y":80,"width":800,"height":600}})");
  fakes::CapturingLog log;
  app.on_main([&] {
    auto* main = app.handle().window("main");
    (void)main->set_outer_position({-3000, -3000});
    (void)main->maximize();
    restore_window_placement(app.handle());
    return 0;
  });
  auto* main = app.handle().window("main");
  EXPECT_EQ(app.on_main([&] { return *main->outer_position(); }),
            (webview::PhysicalPosition{100, 80}));
  EXPECT_TRUE(app.on_main([&] { return *main->is_maximized(); })) << "maximized again";
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message,
            "Re-homing main window onto remembered monitor \"headless-0\" at (100, 80)");
  EXPECT_EQ(records[0].target, "window_placement");
}

TEST_F(Placement, RestoreLeavesTheWindowAloneWithoutAUsableRecord) {
  fakes::HeadlessApp app;
  struct Case {
    std::optional<std::string_view> stored;
    std::optional<std::string_view> warning;
  };
  for (const Case& c :
       {Case{std::nullopt, std::nullopt},
        Case{"{not json", "Ignoring unparseable window "
                          "placement record: "},
        Case{R"({"monitor_name":"elsewhere","monitor":{"x":5,"y":5,"width":5,"height":5},)"
             R"("window":{"x":7,"y":7,"width":1,"height":1}})",
             std::nullopt}}) {
    if (c.stored)
      store(*c.stored);
    fakes::CapturingLog log;
    const auto position = app.on_main([&] {
      restore_window_placement(app.handle());
      return *app.handle().window("main")->outer_position();
    });
    EXPECT_EQ(position, (webview::PhysicalPosition{0, 0}));
    const auto records = log.records();
    ASSERT_EQ(records.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_TRUE(records[0].message.starts_with(*c.warning)) << records[0].message;
    }
  }
}

TEST(PlacementSaver, TenMovesAHundredMillisecondsApartGiveOneSave) {
  base::runtime::Runtime runtime;
  std::atomic<int> saves = 0;
  std::atomic<std::int64_t> saved_at = 0;
  PlacementSaver saver(runtime, [&] {
    ++saves;
    saved_at = std::chrono::steady_clock::now().time_since_epoch().count();
  });
  std::chrono::steady_clock::time_point last;
  for (int i = 0; i < 10; ++i) {
    if (i > 0)
      std::this_thread::sleep_for(100ms);
    last = std::chrono::steady_clock::now();
    saver.note_change();
  }
  const auto after_last = [&] {
    return std::chrono::steady_clock::duration(saved_at.load()) - last.time_since_epoch();
  };
  // A save made once the moves have settled ends the wait; one made during the moves does not.
  ASSERT_TRUE(fakes::eventually([&] { return after_last() >= kPlacementSettle; }))
      << "saved " << saves.load() << " times, none after the moves settled";
  EXPECT_EQ(saves.load(), 1);

  saver.note_change();
  saver.stop();
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(saves.load(), 1) << "no save after stop";
}

TEST(CloseToTray, ClosingTheMainWindowHidesItWhileTheFlagIsOn) {
  webview::Builder builder;
  builder.manage(MinimizeToTrayFlag{});
  fakes::HeadlessApp app(std::move(builder));
  const auto handle = app.handle();
  app.on_main([&] {
    install_close_to_tray(handle);
    return 0;
  });
  const context::CommandContext context{&handle};
  EXPECT_EQ(commands::get_minimize_to_tray(context), true);

  app.host().request_close("main");
  EXPECT_EQ(app.on_main([&] { return handle.window("main") != nullptr; }), true);
  EXPECT_EQ(app.on_main([&] { return *handle.window("main")->is_visible(); }), false);

  ASSERT_TRUE(commands::set_minimize_to_tray(context, false));
  EXPECT_EQ(commands::get_minimize_to_tray(context), false);
  std::atomic<bool> destroyed = false;
  app.on_main([&] {
    handle.on_window_event("main", [&](webview::WindowEvent& event) {
      if (event.kind() == webview::WindowEvent::Kind::Destroyed)
        destroyed = true;
    });
    return 0;
  });
  app.host().request_close("main");
  // The application ends with its main window, though the other windows are still open.
  EXPECT_EQ(app.wait_for_end(), 0);
  EXPECT_TRUE(destroyed.load());
}

TEST(CloseToTray, WithoutATrayHostTheCloseQuitsAndSaysWhyOnce) {
  webview::Builder builder;
  builder.manage(MinimizeToTrayFlag{});
  fakes::HeadlessApp app(std::move(builder));
  const auto handle = app.handle();
  fakes::CapturingLog log;
  app.on_main([&] {
    install_close_to_tray(handle);
    // The headless host has no tray host: the icon cannot be shown.
    (void)handle.trays().create(webview::TrayIconState{});
    return 0;
  });
  app.on_main([] { return 0; }); // the icon's first showing has been tried
  ASSERT_TRUE(handle.trays().host_missing());
  app.host().request_close("main");
  EXPECT_EQ(app.wait_for_end(), 0) << "no invisible process is left";
  EXPECT_EQ(log.messages(base::log::Level::Info, "brackenfold_desktop_lib::window_placement"),
            std::vector<std::string>{"No tray icon can be shown; closing the main window quits"});
}

TEST(CloseToTray, TheCommandsNeedTheManagedFlag) {
  const context::CommandContext context{};
  auto value = commands::get_minimize_to_tray(context);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().code, ErrorCode::InternalError);
}

} // namespace
} // namespace desktop::window
