// Copies one output pipe of a child into the application log, line by line, with a cap on how
// many lines one pipe may leave there.
#pragma once

#include "platform/unique_fd.hpp"

#include <cstddef>
#include <string>

namespace desktop::process {

// Lines of one pipe that reach the log; the rest are counted and dropped.
inline constexpr std::size_t kMaxLoggedOutputLines = 200;
// The most of one line that is kept; the rest of a longer line is read and dropped, and the
// logged line says where it was cut.
inline constexpr std::size_t kMaxKeptLineBytes = 64 * 1024;

// Reads `pipe` to its end, logging each line as "[{label}] {line}": at warn for the error
// stream, at debug otherwise, then a notice when the cap is reached and a count of the lines
// dropped. Blocks until the pipe closes, so it runs as a blocking job of the runtime.
void log_child_output(std::string label, platform::UniqueFd pipe, bool error_stream);

} // namespace desktop::process
