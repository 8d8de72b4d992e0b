// The GTK 3 / WebKitGTK host: native windows, one web view each, the application's own origin
// served from the embedded front-end, and the bridge channel. Nothing outside this folder sees
// GTK.
#pragma once

#include "webview/host/host.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace webview {

struct GtkHostOptions {
  // Lets a WebDriver (WebKitWebDriver) drive the web views; for UI tests only.
  bool allow_automation = false;
  // Told of every navigation and new window that was refused (the URL); main thread.
  std::function<void(std::string_view url)> on_navigation_refused;
  // Told when a page reports its first frame on screen, which may come before the screen it
  // starts with (an early picture of the window); main thread. Only measures of the start use it.
  std::function<void()> on_page_painted;
  // Told when a window is first mapped, on screen before its page may have painted anything;
  // main thread. Only measures of the start use it.
  std::function<void()> on_window_mapped;
  // A script that the pages of the window with this label run at the start of each document,
  // after the bridge: what a page must know before its own scripts have loaded.
  std::map<std::string, std::string, std::less<>> page_scripts;
  // The colour the window with this label shows until its page paints (the page's own
  // background): a window is mapped before its web process has drawn anything, and would show
  // the web view's default white meanwhile.
  std::map<std::string, Rgb, std::less<>> backgrounds;
};

// Fails when GTK cannot start: NoDisplay names the display that could not be opened, or says
// that none is set.
std::expected<std::unique_ptr<Host>, HostError> make_gtk_host(GtkHostOptions options = {});

} // namespace webview
