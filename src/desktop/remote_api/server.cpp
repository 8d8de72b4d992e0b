#include "desktop/remote_api/server.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/error.hpp>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/remote_api/connection.hpp"
#include "desktop/remote_api/stored_token.hpp"
#include "platform/ipc/no_inherit.hpp"
#include "platform/unique_fd.hpp"
#include "webview/app/app.hpp"

namespace desktop::remote_api {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::remote_api::server";
constexpr int kBacklog = 128;

class Server final : public settings::RemoteApiServerHandle,
                     public ConnectionOwner,
                     public std::enable_shared_from_this<Server> {
public:
  Server(const webview::AppHandle& app, base::runtime::Runtime& runtime, TokenSource tokens)
      : app_(app), runtime_(runtime), tokens_(std::move(tokens)),
        acceptor_(asio::make_strand(runtime.io_context())) {}

  std::expected<void, std::string> bind(std::uint16_t port) {
    beast::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
    // Opened by hand so that the programs this one starts never inherit the listener.
    auto fd = platform::ipc::new_tcp_socket_v4();
    if (!fd)
      return std::unexpected(fd.error().message());
    platform::UniqueFd owned(*fd);
    acceptor_.assign(endpoint.protocol(), owned.get(), ec);
    if (!ec)
      owned.release();
    if (!ec)
      acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
      acceptor_.bind(endpoint, ec);
    if (!ec)
      acceptor_.listen(kBacklog, ec);
    if (ec) {
      beast::error_code ignored;
      acceptor_.close(ignored);
      return std::unexpected(ec.message());
    }
    return {};
  }

  void start() { accept(); }

  void signal_shutdown() override {
    asio::post(acceptor_.get_executor(), [self = shared_from_this()] { self->shut_down(); });
  }

  bool stopping() const override {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  void connection_closed() override;

  std::optional<webview::AppHandle> app() const override { return app_.lock(); }
  base::runtime::Runtime& runtime() override { return runtime_; }

  // Where a connection's handlers run. With one I/O thread they never run at once, so the
  // context's own executor serves; with more, a strand keeps each connection's in order.
  asio::any_io_executor connection_executor() {
    if (runtime_.io_threads() == 1)
      return runtime_.io_context().get_executor();
    return asio::make_strand(runtime_.io_context());
  }
  const TokenSource& tokens() const override { return tokens_; }

private:
  void accept();
  void shut_down();
  void finish_if_drained();

  // Weak: a handler the I/O thread never ran (the posted shutdown, a connection handed back by
  // a pool thread) holds the server, and the runtime that holds such a handler is kept by the
  // application; a strong hold here would keep all of them alive in a cycle after the end.
  webview::WeakAppHandle app_;
  base::runtime::Runtime& runtime_;
  TokenSource tokens_;
  tcp::acceptor acceptor_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  bool accepting_ = true;
  bool logged_end_ = false;
  std::vector<std::weak_ptr<Connection>> connections_;
  std::size_t open_connections_ = 0;
};

void Server::accept() {
  acceptor_.async_accept(
      connection_executor(), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (ec) {
          {
            std::lock_guard lock(self->mutex_);
            self->accepting_ = false;
            if (!self->stopping_)
              base::log::error(kTarget, "Remote API server exited with error: {}", ec.message());
          }
          return self->finish_if_drained();
        }
        platform::ipc::close_on_exec(socket.native_handle());
        auto connection = make_connection(std::move(socket), self);
        {
          std::lock_guard lock(self->mutex_);
          std::erase_if(self->connections_, [](const auto& weak) { return weak.expired(); });
          self->connections_.push_back(connection);
          ++self->open_connections_;
        }
        start_connection(connection);
        self->accept();
      });
}

void Server::shut_down() {
  std::vector<std::weak_ptr<Connection>> connections;
  {
    std::lock_guard lock(mutex_);
    if (stopping_)
      return;
    stopping_ = true;
    connections = connections_;
  }
  beast::error_code ignored;
  acceptor_.close(ignored);
  for (const auto& weak : connections) {
    if (auto connection = weak.lock())
      shut_down_connection(connection);
  }
}

void Server::connection_closed() {
  {
    std::lock_guard lock(mutex_);
    --open_connections_;
  }
  finish_if_drained();
}

void Server::finish_if_drained() {
  std::lock_guard lock(mutex_);
  if (!stopping_ || accepting_ || open_connections_ != 0 || logged_end_)
    return;
  logged_end_ = true;
  base::log::info(kTarget, "Remote API server stopped");
}

} // namespace

std::expected<std::shared_ptr<settings::RemoteApiServerHandle>, std::string>
remote_api_server(const webview::AppHandle& app, base::runtime::Runtime& runtime,
                  std::uint16_t port, TokenSource tokens) {
  auto server =
      std::make_shared<Server>(app, runtime, tokens ? std::move(tokens) : stored_token_source());
  if (auto bound = server->bind(port); !bound)
    return std::unexpected(std::move(bound.error()));
  server->start();
  return server;
}

} // namespace desktop::remote_api
