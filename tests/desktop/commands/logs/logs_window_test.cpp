// The logs window shown and hidden by its commands over the headless host, and a close from its
// frame that hides it, so that it can be shown again.
#include <gtest/gtest.h>

#include "desktop/commands/logs/logs_window.hpp"
#include "fakes/headless_app.hpp"

namespace desktop {
namespace {

struct LogsWindowState {
  bool exists = false;
  bool visible = false;
  bool minimized = false;
};

LogsWindowState logs_window(fakes::HeadlessApp& app) {
  return app.on_main([handle = app.handle()] {
    LogsWindowState state;
    if (webview::Window* window = handle.window("logs")) {
      state.exists = true;
      state.visible = *window->is_visible();
      state.minimized = *window->is_minimized();
    }
    return state;
  });
}

TEST(LogsWindow, OpenShowsRestoresAndFocusesCloseHides) {
  fakes::HeadlessApp app;
  const auto handle = app.handle();
  const context::CommandContext context{&handle};
  ASSERT_FALSE(logs_window(app).visible) << "hidden at start";

  app.on_main([&] { return handle.window("logs")->minimize().has_value(); });
  ASSERT_TRUE(commands::logs_open(context).has_value());
  auto state = logs_window(app);
  EXPECT_TRUE(state.visible);
  EXPECT_FALSE(state.minimized);
  EXPECT_EQ(app.on_main([&] { return *handle.window("logs")->is_focused(); }), true);

  ASSERT_TRUE(commands::logs_close(context).has_value());
  EXPECT_FALSE(logs_window(app).visible);
  EXPECT_TRUE(logs_window(app).exists);
}

TEST(LogsWindow, AFrameCloseHidesItAndOpenBringsItBack) {
  fakes::HeadlessApp app;
  const auto handle = app.handle();
  const context::CommandContext context{&handle};
  app.on_main([&] {
    install_logs_close_hides(handle);
    return 0;
  });
  ASSERT_TRUE(commands::logs_open(context).has_value());
  app.host().request_close("logs");
  auto state = logs_window(app);
  EXPECT_TRUE(state.exists);
  EXPECT_FALSE(state.visible);
  ASSERT_TRUE(commands::logs_open(context).has_value());
  EXPECT_TRUE(logs_window(app).visible);
}

TEST(LogsWindow, WithoutTheWindowTheCommandsFailInsteadOfCrashing) {
  fakes::HeadlessApp app;
  const auto handle = app.handle();
  const context::CommandContext context{&handle};
  app.host().request_close("logs"); // no handler: the framework destroys it
  app.on_main([] { return 0; });    // the window goes after the task that closed it
  ASSERT_FALSE(logs_window(app).exists);
  for (auto* command : {&commands::logs_open, &commands::logs_close}) {
    const auto result = command(context);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, ErrorCode::InternalError);
    EXPECT_EQ(result.error().message, "Logs window not found");
  }
  EXPECT_FALSE(commands::logs_open(context::CommandContext{}).has_value()) << "no application";
}

} // namespace
} // namespace desktop
