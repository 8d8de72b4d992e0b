// How zel speaks: results as plain lines on standard output, each failure one line on standard
// error, and the exit statuses every command shares.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "zel/core/error/error_chain.hpp"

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

// Echoes of the user's text are cut to this many bytes, as the MCP server cuts its own, so that
// a line of megabytes in a manifest is not printed back whole.
inline constexpr std::size_t kMaxEchoBytes = 200;

// Each line of the text longer than `max_bytes` cut there, on a character boundary, with "…".
std::string cut_long_lines(std::string_view text, std::size_t max_bytes);

// "error: {}" on standard error, the text's line breaks kept; returns kExitFailed.
int fail(std::string_view message);

// An error's message followed by each of its causes, ": " between them.
template <class E> std::string error_text(const E& error) {
  return zel::core::text_with_causes(error);
}

} // namespace zel_cli
