#include "platform/unique_fd.hpp"

#include <unistd.h>

namespace platform {

void UniqueFd::reset(int fd) {
  int old = std::exchange(fd_, fd);
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  if (old >= 0)
    ::close(old);
}

} // namespace platform
