// The GTK 3 / WebKitGTK host: native windows, one web view each, the application's own origin
// served from the embedded front-end, and the bridge channel. Nothing outside this folder sees
// GTK.
#pragma once

#include "webview/host/host.hpp"

#include <functional>
#include <memory>

namespace webview {

struct GtkHostOptions {
  // Lets a WebDriver (WebKitWebDriver) drive the web views; for UI tests only.
  bool allow_automation = false;
  // Told of every navigation and new window that was refused (the URL); main thread.
  std::function<void(std::string_view url)> on_navigation_refused;
};

// Fails when GTK cannot start: NoDisplay names the display that could not be opened, or says
// that none is set.
std::expected<std::unique_ptr<Host>, HostError> make_gtk_host(GtkHostOptions options = {});

} // namespace webview
