#include "platform/ipc/receive_within.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>

namespace platform::ipc {

std::expected<std::optional<std::size_t>, std::error_code>
receive_within(int fd, std::span<char> into, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // Waiting first: a thread that has just answered its client mostly finds nothing there yet,
    // and a receive tried before the wait would cost a call for nothing.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready < 0 && errno != EINTR)
      return std::unexpected(std::error_code(errno, std::generic_category()));
    if (ready > 0) {
      const ssize_t n = ::recv(fd, into.data(), into.size(), MSG_DONTWAIT);
      if (n >= 0)
        return static_cast<std::size_t>(n);
      // A wake-up that brings nothing (the system allows them) waits again for what is left.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    if (ready == 0 || std::chrono::steady_clock::now() >= deadline)
      return std::nullopt;
  }
}

} // namespace platform::ipc
