// Calls one front-end command through the dispatcher, as the command bridge does, and
// returns its answer: whether it resolved and the JSON it carried.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "desktop/bindings/dispatch.hpp"
#include "webview/bridge/reply.hpp"

namespace fakes {

struct CommandAnswer {
  bool ok = false;
  std::string json;
};

// None when the command is unknown or not served.
inline std::optional<CommandAnswer>
call_command(std::string_view command, std::string_view args,
             desktop::bindings::ArgKeys keys = desktop::bindings::ArgKeys::CamelCase) {
  std::optional<CommandAnswer> answer;
  webview::Reply reply(
      [&](bool ok, std::string json) {
        answer = CommandAnswer{ok, std::move(json)};
      },
      std::string(command));
  if (!desktop::bindings::dispatch_command(desktop::context::CommandContext{}, command, args, reply,
                                           keys)) {
    EXPECT_FALSE(answer.has_value());
    return std::nullopt;
  }
  EXPECT_TRUE(answer.has_value()) << command;
  return answer;
}

} // namespace fakes
