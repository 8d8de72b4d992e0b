#include "desktop/remote_api/server.hpp"

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/remote_api/invoke.hpp"
#include "desktop/remote_api/remote_commands.hpp"
#include "desktop/remote_api/response_head.hpp"
#include "desktop/remote_api/responses.hpp"
#include "desktop/remote_api/stored_token.hpp"
#include "platform/ipc/no_inherit.hpp"
#include "platform/unique_fd.hpp"
#include "webview/app/app.hpp"

namespace desktop::remote_api {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::remote_api::server";
constexpr int kBacklog = 128;
constexpr auto kDrainTime = std::chrono::seconds(5);
constexpr std::size_t kDrainChunk = 64 * 1024;
constexpr std::size_t kDrainLimit = 2 * kBodyLimit;
// Bodies up to this size are read on the connection's thread; a larger one is read where the
// command runs, so that no request holds the I/O thread for long.
constexpr std::size_t kInlineBodyBytes = 64 * 1024;

std::optional<std::string_view> header(const http::request_header<>& request, http::field name) {
  const auto it = request.find(name);
  if (it == request.end())
    return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

enum class Route { Health, Commands, Manifest, Invoke, WrongMethod, NotFound };

Route route_of(http::verb method, std::string_view path) {
  struct Entry {
    std::string_view path;
    http::verb method;
    Route route;
  };
  static constexpr Entry kRoutes[] = {
      {"/v1/health", http::verb::get, Route::Health},
      {"/v1/commands", http::verb::get, Route::Commands},
      {"/v1/manifest", http::verb::get, Route::Manifest},
      {"/v1/invoke", http::verb::post, Route::Invoke},
  };
  for (const Entry& entry : kRoutes) {
    if (entry.path == path)
      return entry.method == method ? entry.route : Route::WrongMethod;
  }
  return Route::NotFound;
}

class Connection;

class Server final : public settings::RemoteApiServerHandle,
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

  bool stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  void connection_closed();

  const webview::AppHandle& app() const { return app_; }
  base::runtime::Runtime& runtime() { return runtime_; }

  // Where a connection's handlers run. With one I/O thread they never run at once, so the
  // context's own executor serves; with more, a strand keeps each connection's in order.
  asio::any_io_executor connection_executor() {
    if (runtime_.io_threads() == 1)
      return runtime_.io_context().get_executor();
    return asio::make_strand(runtime_.io_context());
  }
  const TokenSource& tokens() const { return tokens_; }

private:
  void accept();
  void shut_down();
  void finish_if_drained();

  webview::AppHandle app_;
  base::runtime::Runtime& runtime_;
  TokenSource tokens_;
  tcp::acceptor acceptor_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  bool accepting_ = true;
  bool logged_end_ = false;
  std::vector<std::weak_ptr<Connection>> connections_;
  std::size_t open_connections_ = 0;

  friend class Connection;
};

class Connection final : public std::enable_shared_from_this<Connection> {
public:
  Connection(tcp::socket socket, std::shared_ptr<Server> server)
      : stream_(std::move(socket)), server_(std::move(server)) {
    beast::error_code ec;
    const auto remote = stream_.socket().remote_endpoint(ec);
    if (!ec)
      peer_ = remote.address();
  }

  void start() { read_header(); }

  // From the server when it stops: an idle connection closes now, a busy one after its answer.
  void on_shutdown() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (!self->busy_)
        self->close();
    });
  }

private:
  void read_header() {
    if (server_->stopping())
      return close();
    busy_ = false;
    parser_.emplace();
    // The body limit applies only once the guard has let the request through.
    parser_->body_limit(boost::none);
    parser_->eager(false);
    // Reads and writes go to the socket itself: only the drain before a close needs the
    // stream's time limit.
    http::async_read_header(
        socket(), buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec)
      return close();
    busy_ = true;
    const auto& request = parser_->get();
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = target.substr(0, target.find('?'));

    GuardInput guard{
        .peer = peer_,
        .host = header(request, http::field::host),
        .has_origin = request.find(http::field::origin) != request.end(),
        .path = path,
        .authorization = header(request, http::field::authorization),
    };
    auto rejection = remote_api_guard(guard, server_->tokens());
    if (rejection)
      return respond(std::move(*rejection));

    switch (route_of(request.method(), path)) {
    case Route::Health: return respond(handle_health());
    case Route::Commands: return respond(json_answer(list_commands_document()));
    case Route::Manifest: return respond(json_answer(build_tool_manifest()));
    case Route::WrongMethod: return respond(Answer{405, {}, {}});
    case Route::NotFound: return respond(Answer{404, {}, {}});
    case Route::Invoke: return read_invoke_body();
    }
  }

  void read_invoke_body() {
    const auto& request = parser_->get();
    content_type_ = header(request, http::field::content_type);
    if (!is_json_content_type(content_type_))
      return respond(unsupported_media_type());
    if (const auto length = parser_->content_length(); length && *length > kBodyLimit)
      return respond(body_too_large());
    parser_->body_limit(kBodyLimit);
    const auto expect = header(request, http::field::expect);
    if (expect && beast::iequals(*expect, "100-continue")) {
      auto interim =
          std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
      return http::async_write(
          socket(), *interim,
          [self = shared_from_this(), interim](beast::error_code ec, std::size_t) {
            if (ec)
              return self->close();
            self->read_body();
          });
    }
    read_body();
  }

  void read_body() {
    // The body mostly arrives with the header: what is buffered already is parsed here, and a
    // body that is complete then needs no further read.
    while (!parser_->is_done() && buffer_.size() != 0) {
      beast::error_code ec;
      const std::size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      if (ec == http::error::need_more)
        break;
      if (ec)
        return on_body(ec);
      if (used == 0)
        break;
    }
    if (parser_->is_done())
      return on_body({});
    http::async_read(
        socket(), buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
  }

  void on_body(beast::error_code ec) {
    if (ec == http::error::body_limit)
      return respond(body_too_large());
    if (ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
      return close();
    if (ec)
      return respond(body_read_failed(ec.message()));
    const std::string& body = parser_->get().body();
    if (body.size() > kInlineBodyBytes)
      return run_on_pool([self = shared_from_this()] {
        return handle_invoke(self->server_->app(), self->content_type_,
                             self->parser_->get().body());
      });
    auto invoke = read_invoke(content_type_, body);
    if (!invoke)
      return respond(std::move(invoke.error()));
    if (invoke_runs_at_once(invoke->command))
      return respond(answer_invoke(server_->app(), std::move(*invoke)));
    run_on_pool([self = shared_from_this(), invoke = std::move(*invoke)]() mutable {
      return answer_invoke(self->server_->app(), std::move(invoke));
    });
  }

  // The command runs where it may block, and the answer is written from there at once: no
  // other operation is pending on the socket while the command runs, and the client reads its
  // answer without waiting for the I/O thread. What follows the write is the I/O thread's.
  template <class Work> void run_on_pool(Work work) {
    server_->runtime().post_blocking([self = shared_from_this(), work = std::move(work)]() mutable {
      const bool keep = self->frame(work());
      beast::error_code ec;
      asio::write(self->socket(), self->framed(), ec);
      asio::post(self->stream_.get_executor(), [self, ec, keep] { self->after_write(ec, keep); });
    });
  }

  // Frames the answer into the connection's head and body buffers, which live from one request
  // to the next; whether the connection stays open after it.
  bool frame(Answer answer) {
    const auto& request = parser_->get();
    // A body left unread cannot be skipped safely: the connection ends after this answer.
    const bool keep = request.keep_alive() && parser_->is_done() && !server_->stopping();
    body_ = std::move(answer.body);
    body_sent_ = write_response_head(head_, request.version(), answer.status, answer.content_type,
                                     keep, body_.size());
    return keep;
  }

  std::array<asio::const_buffer, 2> framed() const {
    return {asio::buffer(head_), asio::buffer(body_.data(), body_sent_)};
  }

  void respond(Answer answer) {
    const bool keep = frame(std::move(answer));
    asio::async_write(socket(), framed(),
                      [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
                        self->after_write(ec, keep);
                      });
  }

  void after_write(beast::error_code ec, bool keep) {
    if (ec)
      return close();
    if (!keep)
      return parser_->is_done() ? close() : drain_then_close();
    read_header();
  }

  // Closing with a request body still arriving would reset the connection and could lose the
  // answer just sent: stop sending, then read and drop what the client still sends, for a
  // bounded time and amount.
  void drain_then_close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainTime);
    drain_buffer_.resize(kDrainChunk);
    drain();
  }

  void drain() {
    stream_.async_read_some(asio::buffer(drain_buffer_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ > kDrainLimit)
                                return self->close();
                              self->drain();
                            });
  }

  void close() {
    if (closed_)
      return;
    closed_ = true;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
    server_->connection_closed();
  }

  tcp::socket& socket() { return stream_.socket(); }

  beast::tcp_stream stream_;
  std::shared_ptr<Server> server_;
  std::optional<asio::ip::address> peer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // Points into the parser's header, which lives until the next request.
  std::optional<std::string_view> content_type_;
  std::string head_;
  std::string body_;
  std::size_t body_sent_ = 0;
  bool busy_ = false;
  bool closed_ = false;
  std::vector<char> drain_buffer_;
  std::size_t drained_ = 0;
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
        auto connection = std::make_shared<Connection>(std::move(socket), self);
        {
          std::lock_guard lock(self->mutex_);
          std::erase_if(self->connections_, [](const auto& weak) { return weak.expired(); });
          self->connections_.push_back(connection);
          ++self->open_connections_;
        }
        connection->start();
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
      connection->on_shutdown();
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
