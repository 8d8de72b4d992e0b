// The command surface behind the real GTK/WebKitGTK bridge: a page invokes dispatched commands
// and gets their typed result, and a failure as the AppError object itself.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop/bindings/dispatch.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/recovery.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"
#include "webview/host/gtk/gtk_host.hpp"
#include "webview/ui_fixtures.hpp"

using namespace std::chrono_literals;

namespace desktop_test {
extern const webview::EmbeddedAssetTable kBridgePage;
}

namespace {

webview::Context page_context() {
  webview::Context context;
  context.config.product_name = "Test";
  context.config.version = "1.0.0";
  webview::WindowConfig main;
  main.label = "main";
  main.title = "main";
  context.config.windows.push_back(main);
  context.config.security.csp = "default-src 'self'";
  context.assets = std::make_shared<webview::EmbeddedAssets>(desktop_test::kBridgePage);
  return context;
}

} // namespace

using CommandSurfaceUi = webview_test::PrivateDisplayTest;

TEST_F(CommandSurfaceUi, APageGetsTypedResultsAndAppErrors) {
  fakes::TempHome home;
  ASSERT_TRUE(desktop::db::init_db_with_recovery());
  {
    auto db = desktop::db::open_db();
    ASSERT_TRUE(db);
    ASSERT_TRUE(desktop::db::meta_set(*db, desktop::db::kPendingRecoveryNoticeKey, "{broken"));
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::string> report;
  const auto commands = desktop::bindings::invoke_handler();
  webview::Builder builder;
  builder.invoke_handler([&](const webview::AppHandle& app, webview::Invocation inv) {
    if (inv.command != "report") {
      commands(app, std::move(inv));
      return;
    }
    inv.reply.resolve("null");
    std::lock_guard lock(mutex);
    report = inv.args_json;
    changed.notify_all();
  });
  auto host = webview::make_gtk_host();
  ASSERT_TRUE(host.has_value()) << host.error().message();
  auto app = builder.build(page_context(), std::move(*host));
  ASSERT_TRUE(app.has_value());
  const auto handle = app->handle();

  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, fakes::scaled(60s), [&] { return report.has_value(); });
    handle.exit(0);
  });
  app->run();
  watchdog.join();

  ASSERT_TRUE(report.has_value()) << "the page did not report in time";
  const auto seen = nlohmann::json::parse(*report);
  EXPECT_EQ(seen["saved"]["ok"], true);
  EXPECT_EQ(seen["saved"]["value"]["projectId"], "p1");
  EXPECT_EQ(seen["saved"]["value"]["data"]["name"], "Shot 12");
  EXPECT_TRUE(seen["saved"]["value"]["updatedAt"].is_string());
  EXPECT_EQ(seen["notice"]["ok"], false);
  EXPECT_EQ(seen["notice"]["value"]["code"], "internal_error");
  EXPECT_TRUE(seen["notice"]["value"]["message"].get<std::string>().starts_with(
      "Stored recovery notice is not valid JSON: "));
  EXPECT_FALSE(seen["notice"]["value"].contains("status"));
  EXPECT_EQ(seen["unknown"]["ok"], false);
  EXPECT_EQ(seen["unknown"]["value"], "Command no_such_command not found");
}
