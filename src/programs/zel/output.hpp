// How zel speaks: results as plain lines on standard output, each failure one line on standard
// error, and the exit statuses every command shares.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace zel_cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the command ran and failed, or found errors
inline constexpr int kExitUsage = 2;  // the command line itself was wrong

// Why a command cannot go on: the text it fails with.
struct Failure {
  std::string text;
  std::string message() const { return text; }
};

void say(std::string_view line);

// A registry's text made safe to print: a line break or tab becomes a space and any other
// control character (an escape sequence's start among them) a '?', so that what a registry
// says can neither take over the terminal nor break a line of output in two.
std::string printable(std::string_view text);

// "error: {}" on standard error, the text's line breaks kept; returns kExitFailed.
int fail(std::string_view message);

// An error's message followed by each of its causes, ": " between them.
template <class E> std::string error_text(const E& error) {
  std::string text = error.message();
  if constexpr (requires { error.causes(); }) {
    for (const auto& cause : error.causes()) {
      // A cause that repeats the end of the text (a transparent wrapper) adds nothing.
      if (text.ends_with(cause))
        continue;
      text += ": ";
      text += cause;
    }
  }
  return text;
}

} // namespace zel_cli
