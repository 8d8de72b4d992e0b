// The interface between the application core and the machinery that shows it: native
// windows with web views, the main loop, and the channel into and out of pages. Two hosts
// implement it: GTK/WebKitGTK and a headless one for tests.
#pragma once

#include "webview/app/config.hpp"
#include "webview/assets/asset_server.hpp"
#include "webview/host/window.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

// Origin of the application's own pages: a secure, CORS-enabled custom scheme.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

// Whether a URL belongs to the application's own origin.
inline bool is_app_url(std::string_view url) {
  return url.starts_with(kAppOrigin) &&
         (url.size() == kAppOrigin.size() || url[kAppOrigin.size()] == '/');
}

// The caller of a bridge message, as the host knows it from the web view the message came
// from; the page cannot claim another window or origin.
struct Caller {
  std::string window_label;
  std::string webview_label;
  bool local = false;
  std::string url;
};

// One call from a page: its reply id, the command and its arguments as JSON text.
struct InvokeRequest {
  std::uint64_t id = 0;
  std::string command;
  std::string args_json;
};

// What the core answers to the host; called on the main thread unless said otherwise.
class HostDelegate {
public:
  virtual ~HostDelegate() = default;
  virtual void on_invoke(const Caller& caller, InvokeRequest request) = 0;
  // A request for the application's own origin; may be called from any thread.
  virtual std::expected<AssetResponse, AssetNotFound> on_asset_request(std::string_view path) = 0;
  // A page finished loading (again) in the web view: its listeners are gone.
  virtual void on_page_load(std::string_view webview_label) = 0;
  virtual void on_window_event(std::string_view label, WindowEvent& event) = 0;
};

class Host {
public:
  virtual ~Host() = default;

  // Creates every window that is to exist at start, in list order, each with a web view
  // loading its page from the application's origin. Main thread, before `run`.
  virtual std::expected<void, std::string> create_windows(const std::vector<WindowConfig>& windows,
                                                          const RgbaImage& default_icon,
                                                          HostDelegate& delegate) = 0;

  // Main thread.
  virtual Window* window(std::string_view label) = 0;
  virtual std::vector<std::string> window_labels() const = 0;

  // Hands a message (JSON text) to the bridge script of a web view. Any thread.
  virtual void post_to_page(std::string_view webview_label, std::string message) = 0;

  // Runs `task` on the main thread, after the ones posted before it. Any thread.
  virtual void run_on_main(std::function<void()> task) = 0;

  // Runs the main loop until `exit`; returns the exit code. Main thread.
  virtual int run() = 0;
  // Ends the main loop with this code. Main thread.
  virtual void exit(int code) = 0;
};

} // namespace webview
