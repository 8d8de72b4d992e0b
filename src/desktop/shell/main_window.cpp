#include "desktop/shell/main_window.hpp"

#include "base/log/log.hpp"
#include "webview/app/app.hpp"

namespace desktop::shell {

void bring_to_front(const webview::AppHandle& app) {
  webview::Window* window = app.window("main");
  if (!window) {
    base::log::warn("brackenfold_desktop_lib::tray", "bring_to_front: no 'main' window");
    return;
  }
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

} // namespace desktop::shell
