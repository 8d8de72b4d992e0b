#include "platform/process/pipe_wait.hpp"

#include <cerrno>
#include <poll.h>

namespace platform {

std::expected<std::vector<bool>, std::error_code>
wait_readable(std::span<const int> fds, std::optional<std::chrono::milliseconds> timeout) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size());
  for (const int fd : fds)
    polled.push_back({fd, POLLIN, 0});
  const auto deadline =
      std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
  while (true) {
    int wait_ms = -1;
    if (timeout) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int n = ::poll(polled.data(), polled.size(), wait_ms);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    std::vector<bool> ready(fds.size(), false);
    for (std::size_t i = 0; i < polled.size(); ++i)
      ready[i] = polled[i].revents != 0;
    return ready;
  }
}

} // namespace platform
