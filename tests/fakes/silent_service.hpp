// A loopback HTTP service that takes every connection, reads what is asked, and never answers:
// a firewall that drops the replies, a tunnel gone half-way. It keeps the request line of each
// ask, so a test can count them. Closing it resets every connection it holds, which ends the
// waits of its callers at once.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fakes {

class SilentService {
public:
  SilentService() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener_, 64) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    if (::pipe2(wake_, O_CLOEXEC) != 0)
      wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentService() { close(); }
  SilentService(const SilentService&) = delete;
  SilentService& operator=(const SilentService&) = delete;

  // 0 when no port could be had.
  std::uint16_t port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The request lines received so far ("POST /v1/activity/launch HTTP/1.1"), in order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // How many of them ask for a path starting with `prefix`.
  std::size_t asks(std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::ranges::count_if(requests_, [&](const std::string& line) {
      const auto space = line.find(' ');
      return space != std::string::npos &&
             std::string_view(line).substr(space + 1).starts_with(prefix);
    }));
  }

  // Stops taking connections and resets those it holds: their callers fail at once. Later
  // connections are refused.
  void close() {
    if (!thread_.joinable())
      return;
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    thread_.join();
    for (int fd : {wake_[0], wake_[1]})
      if (fd >= 0)
        ::close(fd);
  }

private:
  void serve() {
    std::map<int, std::string> held; // connection -> what it sent before its request line ended
    for (;;) {
      std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const auto& [fd, text] : held)
        watched.push_back({fd, POLLIN, 0});
      if (::poll(watched.data(), watched.size(), -1) < 0)
        continue;
      if (watched[0].revents != 0)
        break;
      if (watched[1].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
          held.emplace(fd, std::string());
      }
      for (std::size_t i = 2; i < watched.size(); ++i) {
        if (watched[i].revents == 0)
          continue;
        char buffer[4096];
        const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
        auto& text = held[watched[i].fd];
        if (got <= 0) {
          // The caller gave up: its connection goes, nothing was ever answered.
          ::close(watched[i].fd);
          held.erase(watched[i].fd);
          continue;
        }
        const bool had_line = text.find("\r\n") != std::string::npos;
        text.append(buffer, static_cast<std::size_t>(got));
        if (const auto end = text.find("\r\n"); !had_line && end != std::string::npos) {
          std::lock_guard lock(mutex_);
          requests_.push_back(text.substr(0, end));
        }
      }
    }
    // A linger of zero sends a reset instead of an orderly end.
    const linger reset{1, 0};
    for (const auto& [fd, text] : held) {
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(fd);
    }
    ::close(listener_);
  }

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

} // namespace fakes
