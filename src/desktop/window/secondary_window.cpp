#include "desktop/window/secondary_window.hpp"

#include <string>

#include "base/log/log.hpp"
#include "webview/app/app.hpp"

namespace desktop::window {

std::expected<Unit, AppError>
on_secondary_window(const webview::AppHandle* app, std::string_view label,
                    std::string_view not_found,
                    const std::function<webview::WindowResult<void>(webview::Window&)>& operation) {
  const auto missing = [&] {
    return std::unexpected(AppError{ErrorCode::InternalError, std::string(not_found), {}, {}});
  };
  if (app == nullptr)
    return missing();
  auto done = app->run_on_main_thread_sync([&]() -> std::expected<Unit, AppError> {
    webview::Window* window = app->window(label);
    if (window == nullptr)
      return missing();
    if (auto done = operation(*window); !done)
      return std::unexpected(
          AppError{ErrorCode::InternalError,
                   "The " + std::string(label) + " window failed: " + done.error().message(),
                   {},
                   {}});
    return Unit{};
  });
  if (!done)
    return std::unexpected(AppError{ErrorCode::InternalError, done.error().message(), {}, {}});
  return *std::move(done);
}

webview::WindowResult<void> show_and_focus(webview::Window& window, std::string_view log_target) {
  if (auto shown = window.show(); !shown)
    return shown;
  if (auto minimized = window.is_minimized(); minimized && *minimized) {
    if (auto restored = window.unminimize(); !restored)
      return restored;
  }
  if (auto focused = window.set_focus(); !focused)
    base::log::warn(log_target, "Failed to focus the {} window: {}", window.label(),
                    focused.error().message());
  return {};
}

void install_close_hides(const webview::AppHandle& app, std::string_view label) {
  app.on_window_event(label, [app, label = std::string(label)](webview::WindowEvent& event) {
    if (event.kind() != webview::WindowEvent::Kind::CloseRequested)
      return;
    event.prevent_close();
    if (webview::Window* window = app.window(label))
      (void)window->hide();
  });
}

} // namespace desktop::window
