#include "platform/process/pipe_read.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform {

std::expected<BoundedRead, std::error_code>
read_pipe_bounded(int fd, std::optional<std::chrono::steady_clock::time_point> deadline,
                  std::size_t max_bytes) {
  BoundedRead read;
  char buffer[16 * 1024];
  for (;;) {
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        read.end = BoundedRead::End::TimedOut;
        return read;
      }
      wait_ms = static_cast<int>(std::min<long long>(left.count() + 1, INT_MAX));
    }
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, wait_ms);
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(std::error_code(errno, std::system_category()));
    }
    if (ready == 0)
      continue; // the deadline is looked at above
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      return std::unexpected(std::error_code(errno, std::system_category()));
    }
    if (n == 0) {
      read.end = BoundedRead::End::Closed;
      return read;
    }
    const std::size_t room = max_bytes - std::min(max_bytes, read.bytes.size());
    if (static_cast<std::size_t>(n) > room) {
      read.bytes.append(buffer, room);
      read.end = BoundedRead::End::TooLarge;
      return read;
    }
    read.bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

std::expected<std::size_t, std::error_code> read_pipe_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0)
      return static_cast<std::size_t>(got);
    if (errno != EINTR)
      return std::unexpected(std::error_code(errno, std::generic_category()));
  }
}

} // namespace platform
