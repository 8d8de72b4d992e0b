// One call from a page as a handler receives it: command, arguments as JSON text, the caller
// (known from the web view, not from the message), the grants it passed with, and its reply.
#pragma once

#include "webview/acl/permissions.hpp"
#include "webview/bridge/caller.hpp"
#include "webview/bridge/reply.hpp"

#include <functional>
#include <string>
#include <vector>

namespace webview {

struct Invocation {
  std::string command;
  std::string args_json;
  Caller caller;
  std::vector<const acl::CommandGrant*> grants;
  Reply reply;
};

// The text an unknown command fails with.
std::string unknown_command_message(std::string_view command);

// A module was asked for a command it does not have; `command` is the whole identifier.
struct UnknownCommand {
  std::string command;
  std::string message() const { return unknown_command_message(command); }
};

} // namespace webview
