// An HTTPS proxy on loopback that opens every tunnel asked of it ("HTTP/1.1 200 Connection
// established") and then lets the client down in one way: the tunnel closes at once, nothing
// ever comes through it, or what comes through is no TLS at all. No server stands behind it, so
// the host a client names in its CONNECT need not exist. Clients find it through `https_proxy`.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fakes {

class ConnectProxy {
public:
  enum class Tunnel { Closes, Silent, Garbage };

  explicit ConnectProxy(Tunnel tunnel) : tunnel_(tunnel) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::listen(listener_, 16) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
    acceptor_ = std::jthread([this] { accept_all(); });
  }
  ~ConnectProxy() {
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_ = {};
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      // Wakes the tunnels still waiting on their client.
      for (const int fd : open_)
        ::shutdown(fd, SHUT_RDWR);
    }
    tunnels_.clear();
    ::close(listener_);
  }
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  // The value for `https_proxy`.
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The request lines asked of it so far, in order ("CONNECT host:443 HTTP/1.1").
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

private:
  void accept_all() {
    for (;;) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        return;
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(client);
        return;
      }
      open_.push_back(client);
      tunnels_.emplace_back([this, client] { serve(client); });
    }
  }

  void serve(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::read(client, buffer, sizeof buffer);
      if (n <= 0)
        return finish(client);
      head.append(buffer, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(head.substr(0, head.find("\r\n")));
    }
    send(client, "HTTP/1.1 200 Connection established\r\n\r\n");
    switch (tunnel_) {
    case Tunnel::Closes: break;
    case Tunnel::Silent:
      // Holds the tunnel open, saying nothing, until the client gives up.
      while (::read(client, buffer, sizeof buffer) > 0) {
      }
      break;
    case Tunnel::Garbage:
      // The client's first TLS record is taken, and answered with plain HTTP.
      if (::read(client, buffer, sizeof buffer) > 0) {
        send(client, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        while (::read(client, buffer, sizeof buffer) > 0) {
        }
      }
      break;
    }
    finish(client);
  }

  static void send(int fd, std::string_view text) {
    while (!text.empty()) {
      const auto n = ::write(fd, text.data(), text.size());
      if (n <= 0)
        return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void finish(int client) {
    std::lock_guard lock(mutex_);
    std::erase(open_, client);
    ::close(client);
  }

  Tunnel tunnel_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::vector<int> open_;
  std::vector<std::string> requests_;
  std::vector<std::jthread> tunnels_;
  std::jthread acceptor_;
};

} // namespace fakes
