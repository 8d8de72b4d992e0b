#include "platform/ipc/receive_within.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace platform::ipc {

std::expected<std::optional<std::size_t>, std::error_code>
receive_within(int fd, std::span<char> into, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const ssize_t n = ::recv(fd, into.data(), into.size(), MSG_DONTWAIT);
    if (n >= 0)
      return static_cast<std::size_t>(n);
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return std::unexpected(std::error_code(errno, std::generic_category()));
    // Nothing yet: wait for it. A wake-up that brings nothing (the system allows them) waits
    // again for what is left of the time.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return std::nullopt;
    pollfd entry{fd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready == 0)
      return std::nullopt;
    if (ready < 0 && errno != EINTR)
      return std::unexpected(std::error_code(errno, std::generic_category()));
  }
}

} // namespace platform::ipc
