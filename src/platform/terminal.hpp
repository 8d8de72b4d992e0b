// Whether a standard stream is a terminal, and how wide that terminal is: what a command-line
// program asks before it draws progress in place of plain lines.
#pragma once

#include <optional>

namespace platform {

enum class StandardStream { Out, Err };

bool is_terminal(StandardStream stream);

// The terminal's width in columns, when the stream is a terminal that tells.
std::optional<int> terminal_columns(StandardStream stream);

} // namespace platform
