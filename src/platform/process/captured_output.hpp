// Waiting for a child while collecting everything it writes to its piped standard output and
// standard error, without either pipe filling up and stalling it.
#pragma once

#include "platform/process/process.hpp"

#include <expected>
#include <string>
#include <system_error>

namespace platform {

struct CapturedOutput {
  ExitStatus status;
  std::string out; // bytes as written; empty when the stream was not a pipe
  std::string err;
};

// Reads both piped streams to their ends, then waits for the child.
std::expected<CapturedOutput, std::error_code> wait_with_output(Child& child);

} // namespace platform
