#include "desktop/commands/logs/logs_window.hpp"

#include <functional>
#include <string>

#include "webview/app/app.hpp"

namespace desktop {
namespace {

constexpr std::string_view kLogsWindow = "logs";

// Runs `operation` on the logs window on the main thread, where windows are asked.
std::expected<Unit, AppError>
on_logs_window(const CommandContext& context,
               const std::function<webview::WindowResult<void>(webview::Window&)>& operation) {
  if (context.app == nullptr)
    return std::unexpected(
        AppError{ErrorCode::InternalError, "No application window is available", {}});
  const webview::AppHandle& app = *context.app;
  return app.run_on_main_thread_sync([&]() -> std::expected<Unit, AppError> {
    webview::Window* window = app.window(kLogsWindow);
    if (window == nullptr)
      return std::unexpected(
          AppError{ErrorCode::InternalError, "The logs window does not exist", {}});
    if (auto done = operation(*window); !done)
      return std::unexpected(AppError{
          ErrorCode::InternalError, "The logs window failed: " + done.error().message(), {}});
    return Unit{};
  });
}

} // namespace

namespace commands {

std::expected<Unit, AppError> logs_open(const CommandContext& context) {
  return on_logs_window(context, [](webview::Window& window) -> webview::WindowResult<void> {
    if (auto shown = window.show(); !shown)
      return shown;
    if (auto minimized = window.is_minimized(); minimized && *minimized) {
      if (auto restored = window.unminimize(); !restored)
        return restored;
    }
    return window.set_focus();
  });
}

std::expected<Unit, AppError> logs_close(const CommandContext& context) {
  return on_logs_window(context, [](webview::Window& window) { return window.hide(); });
}

} // namespace commands

void install_logs_close_hides(const webview::AppHandle& app) {
  app.on_window_event(kLogsWindow, [app](webview::WindowEvent& event) {
    if (event.kind() != webview::WindowEvent::Kind::CloseRequested)
      return;
    event.prevent_close();
    if (webview::Window* window = app.window(kLogsWindow))
      (void)window->hide();
  });
}

} // namespace desktop
