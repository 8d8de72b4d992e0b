#include "webview/bridge/invocation.hpp"

namespace webview {

std::string unknown_command_message(std::string_view command) {
  std::string out = "Command ";
  out += command;
  out += " not found";
  return out;
}

} // namespace webview
