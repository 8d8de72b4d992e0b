#include "platform/ipc/held_socket.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform::ipc {
namespace {

// The pieces one sendmsg takes at most; more are sent in turns.
constexpr std::size_t kPiecesAtOnce = 8;

std::error_code errno_code() {
  return {errno, std::generic_category()};
}

} // namespace

std::error_code send_all(int fd, std::span<const std::span<const char>> pieces) {
  std::size_t piece = 0;
  std::size_t offset = 0; // into pieces[piece]
  for (;;) {
    while (piece < pieces.size() && offset == pieces[piece].size()) {
      ++piece;
      offset = 0;
    }
    if (piece == pieces.size())
      return {};
    std::array<iovec, kPiecesAtOnce> vectors{};
    std::size_t count = 0;
    for (std::size_t i = piece; i < pieces.size() && count < vectors.size(); ++i) {
      const std::size_t skip = i == piece ? offset : 0;
      if (pieces[i].size() == skip)
        continue;
      vectors[count++] = {const_cast<char*>(pieces[i].data() + skip), pieces[i].size() - skip};
    }
    msghdr message{};
    message.msg_iov = vectors.data();
    message.msg_iovlen = count;
    const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR)
        continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK)
        return errno_code();
      pollfd entry{fd, POLLOUT, 0};
      if (::poll(&entry, 1, -1) < 0 && errno != EINTR)
        return errno_code();
      continue;
    }
    // Walk past what went out.
    auto left = static_cast<std::size_t>(sent);
    while (left > 0) {
      const std::size_t here = std::min(left, pieces[piece].size() - offset);
      offset += here;
      left -= here;
      if (offset == pieces[piece].size() && left > 0) {
        ++piece;
        offset = 0;
      }
    }
  }
}

void shut_down_receiving(int fd) {
  ::shutdown(fd, SHUT_RD);
}

void close_socket(int fd) {
  ::close(fd);
}

} // namespace platform::ipc
