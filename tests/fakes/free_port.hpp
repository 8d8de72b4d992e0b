// Loopback TCP ports for tests: one that nothing listens on right now, for a server a test starts
// itself, and one that refuses every connection for as long as the test holds it.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace fakes {

// A loopback port that is bound but never listens, so that connecting to it is refused. Holding it
// keeps any other server from taking the port meanwhile: a port merely found free can be handed
// to a server of a test running beside this one, which would then answer in its place.
class RefusingPort {
public:
  // On a port of the system's choosing, or on `port` (one a server of this test has just left).
  explicit RefusingPort(std::uint16_t port = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // The port a server left may still have connections winding down on it.
    const int reuse = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  // 0 when the port could not be had.
  std::uint16_t port() const { return port_; }
  std::string text() const { return std::to_string(port_); }

private:
  int fd_;
  std::uint16_t port_ = 0;
};

// A port the system had free a moment ago, released at once: for a server the test starts.
inline std::uint16_t free_loopback_port() {
  return RefusingPort().port();
}

} // namespace fakes
