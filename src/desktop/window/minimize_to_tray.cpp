#include "desktop/window/minimize_to_tray.hpp"

#include <memory>

#include "base/log/log.hpp"
#include "webview/app/app.hpp"
#include "webview/tray/tray_icon.hpp"

namespace desktop::window {
namespace {

constexpr std::string_view kMainWindow = "main";
constexpr std::string_view kTarget = "brackenfold_desktop_lib::window_placement";

} // namespace

void install_close_to_tray(const webview::AppHandle& app) {
  auto told = std::make_shared<bool>(false);
  app.on_window_event(kMainWindow, [app, told](webview::WindowEvent& event) {
    if (event.kind() != webview::WindowEvent::Kind::CloseRequested)
      return;
    // Without a tray icon a hidden window could never come back: the close quits instead.
    const bool to_tray = app.state<MinimizeToTrayFlag>().get();
    if (to_tray && !app.trays().host_missing()) {
      event.prevent_close();
      if (webview::Window* window = app.window(kMainWindow))
        (void)window->hide();
      return;
    }
    if (to_tray && !*told) {
      *told = true;
      base::log::info(kTarget, "No tray icon can be shown; closing the main window quits");
    }
  });
  // The close goes ahead; the hidden secondary windows would then keep the process alive with
  // nothing on screen, so the application ends with its main window.
  app.on_window_event(kMainWindow, [app](webview::WindowEvent& event) {
    if (event.kind() == webview::WindowEvent::Kind::Destroyed)
      app.exit(0);
  });
}

} // namespace desktop::window
