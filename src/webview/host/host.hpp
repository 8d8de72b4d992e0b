// The interface between the application core and the machinery that shows it: native
// windows with web views, the main loop, and the channel into and out of pages. Two hosts
// implement it: GTK/WebKitGTK and a headless one for tests.
#pragma once

#include "webview/assets/app_origin.hpp"
#include "webview/assets/asset_server.hpp"
#include "webview/bridge/caller.hpp"
#include "webview/host/host_error.hpp"
#include "webview/host/window.hpp"
#include "webview/host/window_config.hpp"

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

class NativeDialogs;
class NativeMenus;

// What the core answers to the host; called on the main thread unless said otherwise.
class HostDelegate {
public:
  virtual ~HostDelegate() = default;
  virtual void on_invoke(const Caller& caller, InvokeRequest request) = 0;
  // A request for the application's own origin; may be called from any thread.
  virtual std::expected<AssetResponse, AssetNotFound> on_asset_request(std::string_view path) = 0;
  // A page finished loading (again) in the web view: its listeners are gone.
  virtual void on_page_load(std::string_view webview_label) = 0;
  // The first visible page has finished loading, or there is no visible window: work held
  // back so as not to slow the first paint may start. Once.
  virtual void on_first_page_shown() = 0;
  virtual void on_window_event(std::string_view label, WindowEvent& event) = 0;
};

class Host {
public:
  virtual ~Host() = default;

  // Creates every window that is to exist at start, in list order, each with a web view
  // loading its page from the application's origin. Main thread, before `run`.
  virtual std::expected<void, HostError> create_windows(const std::vector<WindowConfig>& windows,
                                                        const RgbaImage& default_icon,
                                                        HostDelegate& delegate) = 0;

  // Main thread.
  virtual Window* window(std::string_view label) = 0;
  virtual std::vector<std::string> window_labels() const = 0;

  // Hands a message (JSON text) to the bridge script of a web view. Any thread.
  virtual void post_to_page(std::string_view webview_label, std::string message) = 0;

  // Runs `task` on the main thread, after the ones posted before it. Any thread. Once the loop
  // has ended, a task it has not run is dropped without running, and so is one posted later:
  // whatever waits on it learns so from its destruction instead of waiting for ever.
  virtual void run_on_main(std::function<void()> task) = 0;

  // Runs the main loop until `exit`; returns the exit code. Main thread.
  virtual int run() = 0;
  // Ends the main loop with this code. Main thread.
  virtual void exit(int code) = 0;
  // Ends what the host shows: its windows and their web views, and the loop's queued work. Main
  // thread, once the loop has ended. The host stays an empty shell that shows nothing and runs
  // nothing, so that whichever thread lets the last of it go ends nothing of the window system
  // there (WebKit aborts when a view of it ends off its thread).
  virtual void close() {}

  // Tray icons and context menus; none where the host cannot show them.
  virtual NativeMenus* native_menus() { return nullptr; }
  // File pickers and message boxes; none where the host cannot show them.
  virtual NativeDialogs* native_dialogs() { return nullptr; }
};

} // namespace webview
