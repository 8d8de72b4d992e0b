// The start-up sequence on the headless host with the framework's deep-link and start-at-login
// plugins: a fresh install, an existing one, a damaged database that is recovered and one that
// cannot be, and the main window's handlers in place afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/runtime/runtime.hpp"
#include "desktop/bindings/builder.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/settings/remote_api_control.hpp"
#include "desktop/shell/setup.hpp"
#include "desktop/shell/startup_steps.hpp"
#include "desktop/tray/tray_state.hpp"
#include "desktop/window/minimize_to_tray.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "webview/plugins/autostart/autostart_plugin.hpp"
#include "webview/plugins/deep_link/deep_link_plugin.hpp"
#include "webview/tray/tray_icon.hpp"

namespace desktop::shell {
namespace {

namespace fs = std::filesystem;

struct Setup : ::testing::Test {
  fakes::TempHome home;
  fakes::ScopedEnv env{"XDG_CONFIG_HOME", (home.path() / ".config").string()};
  base::runtime::Runtime runtime;
  SetupOutcome outcome;
  std::optional<fakes::HeadlessApp> app;

  void start() {
    webview::Builder builder;
    builder.plugin(webview::make_deep_link_plugin({.register_at_start = false}));
    builder.plugin(webview::make_autostart_plugin());
    builder.manage(window::MinimizeToTrayFlag{true});
    builder.manage_shared(std::make_shared<settings::RemoteApiControl>());
    app.emplace(std::move(builder));
    const auto bindings = bindings::build_bindings();
    app->on_main([&] {
      events::mount_event_registry(app->handle(), bindings.event_payloads());
      return 0;
    });
  }
  std::expected<void, webview::StartupError> setup() {
    return app->on_main([&] { return run_setup(app->handle(), runtime, outcome); });
  }
  static bool logged(const fakes::CapturingLog& log, std::string_view message) {
    for (const auto& record : log.records())
      if (record.message.starts_with(message))
        return true;
    return false;
  }
  std::optional<std::string> meta(std::string_view key) {
    auto db = db::open_db();
    return *db::meta_get(*db, key);
  }
};

TEST_F(Setup, AFreshInstallStartsAtLoginAndSkipsTheHousekeeping) {
  start();
  fakes::CapturingLog log;
  ASSERT_TRUE(setup());
  EXPECT_TRUE(logged(log, "Brackenfold Desktop v0.49.3 starting"));
  EXPECT_TRUE(logged(log, "Autostart enabled (fresh install)"));
  EXPECT_TRUE(fs::exists(home.path() / ".config/autostart/Brackenfold Desktop.desktop"));
  EXPECT_EQ(meta(kAutostartInitializedKey), "true");
  EXPECT_FALSE(meta(kLibraryDirCleanedKey)) << "no housekeeping on the first start";
  EXPECT_FALSE(logged(log, "Continuing startup on a freshly recovered database"));
  EXPECT_TRUE(app->handle().state<tray::TrayState>().tray);
  EXPECT_TRUE(outcome.placement_saver);
}

TEST_F(Setup, AnExistingInstallRunsTheHousekeepingOnce) {
  ASSERT_TRUE(db::init_db_with_recovery());
  fs::create_directories(home.path() / ".brackenfold" / "library");
  start();
  fakes::CapturingLog log;
  ASSERT_TRUE(setup());
  EXPECT_FALSE(logged(log, "Autostart enabled"));
  EXPECT_FALSE(fs::exists(home.path() / ".brackenfold" / "library"));
  EXPECT_EQ(meta(kLibraryDirCleanedKey), "true");
  EXPECT_FALSE(meta(kAutostartInitializedKey));

  // The close of the main window is handled now: the headless host shows no tray icon, so
  // instead of hiding the window to a tray that is not there, the close ends the program.
  app->on_main([] { return 0; }); // the tray icon's first showing has been tried
  ASSERT_TRUE(app->handle().trays().host_missing());
  app->host().request_close("main");
  EXPECT_EQ(app->wait_for_end(), 0);
}

TEST_F(Setup, ARecoveredDatabaseCountsAsAnExistingInstall) {
  fs::create_directories(home.path() / ".brackenfold");
  std::ofstream(home.path() / ".brackenfold" / "projects.db") << "this is not a database at all";
  start();
  fakes::CapturingLog log;
  ASSERT_TRUE(setup());
  EXPECT_TRUE(logged(log, "Continuing startup on a freshly recovered database"));
  EXPECT_EQ(meta(kLibraryDirCleanedKey), "true");
}

TEST_F(Setup, ADatabaseThatCannotBeMadeStopsStartUp) {
  // The application folder's place is taken by a file.
  std::ofstream(home.path() / ".brackenfold") << "in the way";
  start();
  fakes::CapturingLog log;
  auto result = setup();
  ASSERT_FALSE(result);
  EXPECT_TRUE(logged(log, "Fatal: database could not be initialized or recovered: "));
  EXPECT_FALSE(app->handle().try_state<tray::TrayState>()) << "no later step ran";
}

} // namespace
} // namespace desktop::shell
