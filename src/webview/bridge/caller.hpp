// One call as it arrives from a page, and who made it.
#pragma once

#include <cstdint>
#include <string>

namespace webview {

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

} // namespace webview
