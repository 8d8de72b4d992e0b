#include "platform/ipc/loopback_tcp.hpp"

#include "platform/ipc/no_inherit.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace platform::ipc {
namespace {

std::error_code socket_error() {
  return {errno, std::generic_category()};
}

bool timed_out(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits for the connect under way on `fd` until `within` has passed: whether it was answered.
std::expected<bool, std::error_code> wait_connected(int fd, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready >= 0)
      return ready > 0;
    if (errno != EINTR)
      return std::unexpected(socket_error());
  }
}

void set_wait(int fd, int option, std::chrono::milliseconds slice) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(slice).count();
  const timeval wait{static_cast<time_t>(micros / 1'000'000),
                     static_cast<suseconds_t>(micros % 1'000'000)};
  ::setsockopt(fd, SOL_SOCKET, option, &wait, sizeof wait);
}

} // namespace

std::expected<UniqueFd, std::error_code>
connect_loopback_tcp(std::uint16_t port, std::chrono::milliseconds within,
                     std::chrono::milliseconds send_slice,
                     std::chrono::milliseconds receive_slice) {
  auto created = new_tcp_socket_v4();
  if (!created)
    return std::unexpected(created.error());
  UniqueFd socket(*created);
  const int on = 1;
  ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // The time-outs of sends and receives make the slices: a call blocks in the system for at
  // most that long, and no wait of our own is needed before it.
  set_wait(socket.get(), SO_SNDTIMEO, send_slice);
  set_wait(socket.get(), SO_RCVTIMEO, receive_slice);
  // Connecting without blocking bounds the wait: a listener whose backlog is full leaves a
  // blocking connect waiting for minutes.
  const int flags = ::fcntl(socket.get(), F_GETFL);
  ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EINTR)
      return std::unexpected(socket_error());
    const auto answered = wait_connected(socket.get(), within);
    if (!answered)
      return std::unexpected(answered.error());
    if (!*answered)
      return std::unexpected(std::make_error_code(std::errc::timed_out));
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
      return std::unexpected(socket_error());
    if (error != 0)
      return std::unexpected(std::error_code(error, std::generic_category()));
  }
  ::fcntl(socket.get(), F_SETFL, flags);
  return socket;
}

void set_receive_slice(int fd, std::chrono::milliseconds slice) {
  set_wait(fd, SO_RCVTIMEO, slice);
}

std::expected<std::size_t, std::error_code> send_some(int fd, std::span<const char> bytes) {
  for (;;) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent >= 0)
      return static_cast<std::size_t>(sent);
    if (timed_out(errno))
      return 0;
    if (errno != EINTR)
      return std::unexpected(socket_error());
  }
}

std::expected<std::optional<std::size_t>, std::error_code> receive_some(int fd,
                                                                        std::span<char> into) {
  for (;;) {
    const ssize_t received = ::recv(fd, into.data(), into.size(), 0);
    if (received >= 0)
      return static_cast<std::size_t>(received);
    if (timed_out(errno))
      return std::nullopt;
    if (errno != EINTR)
      return std::unexpected(socket_error());
  }
}

bool idle_connection_spent(int fd) {
  char byte = 0;
  ssize_t peeked = 0;
  do
    peeked = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  while (peeked < 0 && errno == EINTR);
  // Nothing there is the one state that leaves it usable; an end, a reset or bytes out of turn
  // do not.
  return !(peeked < 0 && timed_out(errno));
}

} // namespace platform::ipc
