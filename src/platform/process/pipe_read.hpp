// Reading a child's output pipe to its end with bounds: a deadline after which reading stops,
// and a most that is kept, so that a child that hangs or floods cannot hold its reader.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <system_error>

namespace platform {

struct BoundedRead {
  enum class End {
    Closed,   // every writer closed the pipe
    TimedOut, // the deadline passed first
    TooLarge, // more than the most arrived; `bytes` holds the most
  };
  std::string bytes;
  End end = End::Closed;
};

// Reads `fd` until it closes, the deadline passes (none: no deadline) or more than
// `max_bytes` arrive. Only a failing read is an error.
std::expected<BoundedRead, std::error_code>
read_pipe_bounded(int fd, std::optional<std::chrono::steady_clock::time_point> deadline,
                  std::size_t max_bytes);

// Reads what the pipe holds, waiting for something when it is empty: the bytes read, 0 once
// every writer closed it. Interrupted reads are retried.
std::expected<std::size_t, std::error_code> read_pipe_some(int fd, char* buffer, std::size_t size);

} // namespace platform
