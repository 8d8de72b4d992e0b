// What the remote-control API benchmarks share: the application on the headless host with a
// fresh database in a temporary HOME and its remote-control server on a loopback port; a
// client that keeps one HTTP/1.1 connection open and sends whole requests over it; and the
// percentiles and resident memory the figures are made of.
#pragma once

#include "resident_memory.hpp"

#include "base/runtime/runtime.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/remote_api/server.hpp"
#include "desktop/session/registry.hpp"
#include "desktop/window/minimize_to_tray.hpp"
#include "webview/app/app.hpp"
#include "webview/host/headless/headless_host.hpp"

#include <fmt/format.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] inline void fail(const std::string& what) {
  fmt::print(stderr, "{}\n", what);
  std::exit(1);
}

inline double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

inline double micros_since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

inline std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// The bytes of one POST /v1/invoke on a kept-alive connection.
inline std::string invoke_request(std::uint16_t port, const std::string& token,
                                  const std::string& body) {
  return fmt::format("POST /v1/invoke HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAuthorization: Bearer "
                     "{}\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}",
                     port, token, body.size(), body);
}

// One HTTP/1.1 connection kept open: a request out, its whole answer (by Content-Length) in.
class KeepAliveClient {
public:
  explicit KeepAliveClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      fail(fmt::format("cannot connect to port {}", port));
  }
  ~KeepAliveClient() { ::close(fd_); }
  KeepAliveClient(const KeepAliveClient&) = delete;
  KeepAliveClient& operator=(const KeepAliveClient&) = delete;

  struct Answer {
    int status = 0; // 0 when the connection failed
    std::string body;
  };

  Answer exchange(const std::string& request) {
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return {};
      sent += static_cast<std::size_t>(n);
    }
    std::size_t header_end = std::string::npos;
    std::size_t length = 0;
    for (;;) {
      if (header_end == std::string::npos) {
        header_end = buffer_.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          const auto at = buffer_.find("Content-Length: ");
          length = at < header_end ? std::strtoul(buffer_.c_str() + at + 16, nullptr, 10) : 0;
        }
      }
      if (header_end != std::string::npos && buffer_.size() >= header_end + 4 + length)
        break;
      char chunk[16384];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0)
        return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    Answer answer;
    answer.status = std::atoi(buffer_.c_str() + 9);
    answer.body = buffer_.substr(header_end + 4, length);
    buffer_.erase(0, header_end + 4 + length);
    return answer;
  }

private:
  int fd_ = -1;
  std::string buffer_;
};

// The application with the managed state the remote commands read, its database in a fresh
// temporary HOME, and the remote-control server on a free loopback port.
class RemoteApiHost {
public:
  explicit RemoteApiHost(const std::string& name,
                         std::function<void(webview::Builder&)> extra_state = {})
      : home_(fs::temp_directory_path() / name) {
    fs::remove_all(home_);
    fs::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    if (!desktop::db::init_db())
      fail("cannot create the database");
    auto token = desktop::settings::get_or_create_remote_api_token();
    if (!token)
      fail("no token");
    token_ = *token;

    webview::Builder builder;
    builder.manage(desktop::window::MinimizeToTrayFlag{});
    builder.manage(desktop::session::SessionRegistry{});
    if (extra_state)
      extra_state(builder);
    webview::Context context;
    webview::WindowConfig main;
    main.label = "main";
    main.title = "bench";
    main.visible = false;
    context.config.windows.push_back(main);
    context.config.product_name = "Brackenfold Desktop";
    context.config.version = "0.49.3";
    auto app = builder.build(std::move(context), std::make_unique<webview::HeadlessHost>());
    if (!app)
      fail("cannot build the application");
    app_.emplace(std::move(*app));
    loop_ = std::thread([this] { app_->run(); });
    std::promise<void> ready;
    app_->handle().run_on_main_thread([&] { ready.set_value(); });
    ready.get_future().wait();

    port_ = free_port();
    auto server = desktop::remote_api::remote_api_server(app_->handle(), runtime_, port_);
    if (!server)
      fail("cannot bind: " + server.error());
    server_ = *server;
  }
  ~RemoteApiHost() {
    server_->signal_shutdown();
    app_->handle().exit(0);
    loop_.join();
    runtime_.shutdown();
    fs::remove_all(home_);
  }

  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  const fs::path& home() const { return home_; }
  std::string request(const std::string& body) const { return invoke_request(port_, token_, body); }

private:
  fs::path home_;
  std::string token_;
  base::runtime::Runtime runtime_;
  std::optional<webview::App> app_;
  std::thread loop_;
  std::uint16_t port_ = 0;
  std::shared_ptr<desktop::settings::RemoteApiServerHandle> server_;
};

} // namespace bench
