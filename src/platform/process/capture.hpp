// Running a short helper program to its end and keeping what it printed, for the desktop's
// small tools (xdg-mime and the like).
#pragma once

#include "platform/process/process.hpp"

#include <chrono>
#include <expected>
#include <string>

namespace platform {

struct CapturedRun {
  ExitStatus status;
  // Standard output, at most `max_output` bytes.
  std::string output;
};

struct CaptureError {
  enum class Kind { Spawn, Wait, TimedOut };
  Kind kind = Kind::Spawn;
  SpawnError spawn;
  std::error_code code;
  std::string message() const;
};

// Starts the program with standard input and standard error on the null device, reads its
// output until it ends and waits for it. A program still running after `timeout` is killed.
std::expected<CapturedRun, CaptureError> run_capture(SpawnOptions options,
                                                     std::chrono::milliseconds timeout,
                                                     std::size_t max_output = 64 * 1024);

} // namespace platform
