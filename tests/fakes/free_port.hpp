// Loopback TCP ports for tests: one kept free for a server that a test, or a program it starts,
// binds later, and one that refuses every connection for as long as the test holds it.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace fakes {

namespace detail {

inline sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

} // namespace detail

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
    sockaddr_in address = detail::loopback_address(port);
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

namespace detail {

// Whether a server could bind `port` on the loopback now, without reusing an address: a port
// still holding connections that wind down is passed over too.
inline bool loopback_port_is_free(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return false;
  const sockaddr_in address = detail::loopback_address(port);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

// The first port of the range the system draws ports it chooses itself from.
inline int first_system_chosen_port() {
  int low = 32768;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
  return low;
}

} // namespace detail

// A port for a server that a test, or a program it starts, binds later: free when found and kept
// from every other test process until this one ends. A port merely found free is no such thing:
// between finding it and the server's bind, an outgoing connection of a test running beside this
// one may be given it as its local port, or a server of its may be handed it. So the port comes
// from below the range the system chooses ports from, and is claimed by a lock on a file in a
// folder every test process shares; the lock goes with the process.
inline std::uint16_t free_loopback_port() {
  const int end = detail::first_system_chosen_port();
  const int begin = std::max(1024, end - 10000);
  const int span = end - begin;
  if (span <= 0)
    return RefusingPort().port();
  const std::string folder = "/tmp/brackenfold-test-ports";
  ::mkdir(folder.c_str(), 01777);
  const int start = static_cast<int>((static_cast<unsigned>(::getpid()) * 7919U) % span);
  for (int step = 0; step < span; ++step) {
    const auto port = static_cast<std::uint16_t>(begin + (start + step) % span);
    const std::string lock = folder + "/" + std::to_string(port);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
      continue;
    // Held, deliberately, until the process ends; a port of this process's own is skipped too,
    // the lock being one per open of the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && detail::loopback_port_is_free(port))
      return port;
    ::close(fd);
  }
  return RefusingPort().port();
}

} // namespace fakes
