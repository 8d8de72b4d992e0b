#include "desktop/window/first_frame.hpp"

#include "webview/bridge/page_message.hpp"

namespace desktop::window {

std::string first_frame_script(const std::optional<std::string>& signed_in_user) {
  const std::string user = signed_in_user ? webview::json_quote(*signed_in_user) : "null";
  return "window.__BF_SIGNED_IN_USER__ = " + user + ";";
}

} // namespace desktop::window
