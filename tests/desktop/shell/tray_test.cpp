// The tray icon on the headless host: its picture, tooltip and menu from the database, the
// rebuild after a change, and what each menu item does.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/auth/tray_refresh.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/shell/tray.hpp"
#include "desktop/tray/tray_state.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "webview/tray/tray_icon.hpp"

namespace desktop::shell {
namespace {

using namespace std::chrono_literals;

struct Tray : ::testing::Test {
  fakes::TempHome home;
  fakes::HeadlessApp app;
  webview::AppHandle handle = app.handle();

  void SetUp() override {
    ASSERT_TRUE(db::init_db_with_recovery());
    const auto bindings = bindings::build_bindings();
    app.on_main([&] {
      events::mount_event_registry(handle, bindings.event_payloads());
      return 0;
    });
  }
  std::shared_ptr<webview::TrayIcon> icon() { return handle.state<tray::TrayState>().tray; }
  std::vector<webview::MenuEntry> recent_items() { return icon()->state().menu.at(2).items; }
  void add_project(std::string_view id, std::string_view name) {
    auto db = db::open_db();
    ASSERT_TRUE(db->execute("INSERT INTO projects (id, name, houdini_version, last_used, "
                            "created_at, updated_at) VALUES (?1, ?2, '20.5', 'x', 'x', 'x')",
                            id, name));
  }
};

TEST_F(Tray, IsCreatedWithItsPictureTooltipAndMenu) {
  add_project("p1", "Shot 010");
  ASSERT_TRUE(app.on_main([&] { return create_tray(handle).has_value(); }));
  const auto state = icon()->state();
  EXPECT_EQ(state.tooltip, "Brackenfold Desktop");
  ASSERT_TRUE(state.icon);
  EXPECT_EQ(state.icon->width(), 32u);
  EXPECT_EQ(state.icon->height(), 32u);
  ASSERT_EQ(state.menu.size(), 11u);
  EXPECT_EQ(state.menu[0], webview::MenuEntry::item("show", "Show Brackenfold"));
  EXPECT_EQ(state.menu[8], webview::MenuEntry::item("about", "About Brackenfold v0.49.3", false));
  EXPECT_EQ(recent_items(), (std::vector<webview::MenuEntry>{
                                webview::MenuEntry::item("launch_proj_p1", "Shot 010")}));

  // A change the menu shows, then the rebuild the sign-in and project commands ask for.
  add_project("p2", "Shot 020");
  ASSERT_TRUE(handle.state<auth::TrayRefresh>().rebuild());
  EXPECT_EQ(recent_items().size(), 2u);
}

TEST_F(Tray, RebuildingWithoutATrayIsAnError) {
  auto rebuilt = tray::rebuild_tray_menu(handle);
  ASSERT_FALSE(rebuilt);
  EXPECT_EQ(rebuilt.error().code, ErrorCode::InternalError);
}

TEST_F(Tray, ShowAndAboutBringTheMainWindowBack) {
  for (const char* id : {"show", "about"}) {
    app.on_main([&] {
      (void)handle.window("main")->hide();
      handle_tray_menu_event(handle, id);
      return 0;
    });
    EXPECT_TRUE(app.on_main([&] { return *handle.window("main")->is_visible(); })) << id;
  }
}

TEST_F(Tray, UpdatesAndRestartAreLeftToTheFrontEnd) {
  app.listen("main", "check-for-updates-event", 1);
  app.listen("main", "restart-requested-event", 2);
  fakes::CapturingLog log;
  app.on_main([&] {
    handle_tray_menu_event(handle, "check_updates");
    handle_tray_menu_event(handle, "restart");
    return 0;
  });
  ASSERT_TRUE(app.host().wait_for_events("main", 2, fakes::scaled(5s)));
  const auto events = app.host().events("main");
  EXPECT_EQ(events[0].event, "check-for-updates-event");
  EXPECT_EQ(events[0].payload_json, "null");
  EXPECT_EQ(events[1].event, "restart-requested-event");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u) << "the emit worked: no direct restart";
  EXPECT_EQ(records[0].message, "Tray restart requested");
  EXPECT_EQ(records[0].target, "brackenfold_desktop_lib::tray");
}

TEST_F(Tray, ARecentProjectIsLaunchedAsATaskAndOtherIdsAreOnlyNoted) {
  fakes::CapturingLog log;
  app.on_main([&] {
    handle_tray_menu_event(handle, "launch_proj_p1");
    handle_tray_menu_event(handle, "no_projects");
    return 0;
  });
  const auto tray_records = [&] {
    auto records = log.records();
    std::erase_if(records,
                  [](const auto& r) { return r.target != "brackenfold_desktop_lib::tray"; });
    return records;
  };
  const auto deadline = std::chrono::steady_clock::now() + fakes::scaled(5s);
  while (tray_records().size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  auto records = tray_records();
  ASSERT_EQ(records.size(), 2u);
  std::ranges::sort(records, {}, [](const auto& r) { return r.level; });
  EXPECT_EQ(records[0].level, base::log::Level::Error);
  EXPECT_TRUE(records[0].message.starts_with("Tray launch project p1: ")) << records[0].message;
  EXPECT_EQ(records[1].message, "Unhandled tray menu event: no_projects");
}

TEST_F(Tray, QuitEndsTheApplication) {
  app.on_main([&] {
    handle_tray_menu_event(handle, "quit");
    return 0;
  });
  EXPECT_EQ(app.stop(3), 0) << "ended by the tray with code 0";
}

} // namespace
} // namespace desktop::shell
