// A loopback port where something takes connections and never says a word: the system accepts
// them into the listener's queue, and nobody reads or answers them. And one whose queue is
// full, so that a new connection is never taken at all.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace fakes {

class SilentListener {
public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd_, 64) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // 0 when no port could be had.
  std::uint16_t port() const { return port_; }

private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Listens with the shortest queue there is and fills it with connections of its own that it never
// takes: the system drops every further attempt to connect, which waits until it gives up.
class FullListener {
public:
  FullListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 0) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    // A listening socket's TCP_INFO tells its queue: how many wait in it, and how many fit.
    const auto queue = [this](std::uint32_t& waiting, std::uint32_t& room) {
      tcp_info info{};
      socklen_t size = sizeof info;
      if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
      waiting = info.tcpi_unacked;
      room = info.tcpi_sacked;
      return true;
    };
    std::uint32_t waiting = 0;
    std::uint32_t room = 0;
    while (queue(waiting, room) && waiting <= room) {
      const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      clients_.push_back(client);
      // The queue has room, so the connection is taken at once; the time-out only bounds a
      // system that behaves otherwise.
      const timeval bound{5, 0};
      ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
      if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return;
      // The listener counts the connection once the last packet of its opening reaches it.
      const std::size_t made = clients_.size();
      const auto given_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (queue(waiting, room) && waiting < made && waiting <= room) {
        if (std::chrono::steady_clock::now() > given_up)
          return;
        std::this_thread::yield();
      }
    }
    if (waiting > room)
      port_ = ntohs(address.sin_port);
  }
  ~FullListener() {
    for (const int client : clients_)
      ::close(client);
    ::close(fd_);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  // 0 when no port could be had, or its queue could not be filled.
  std::uint16_t port() const { return port_; }

private:
  int fd_ = -1;
  std::vector<int> clients_;
  std::uint16_t port_ = 0;
};

} // namespace fakes
