#include "desktop/remote_api/connection.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "base/runtime/runtime.hpp"
#include "desktop/remote_api/invoke.hpp"
#include "desktop/remote_api/remote_commands.hpp"
#include "desktop/remote_api/response_head.hpp"
#include "desktop/remote_api/responses.hpp"
#include "platform/ipc/held_socket.hpp"
#include "platform/ipc/receive_within.hpp"

namespace desktop::remote_api {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto kDrainTime = std::chrono::seconds(5);
constexpr std::size_t kDrainChunk = 64 * 1024;
constexpr std::size_t kDrainLimit = 2 * kBodyLimit;
// Bodies up to this size are read on the connection's thread; a larger one is read where the
// command runs, so that no request holds the I/O thread for long.
constexpr std::size_t kInlineBodyBytes = 64 * 1024;
// How long a pool thread that answered a kept connection waits for its next request before it
// hands the connection back to the I/O thread: a client sending request after request sends
// the next within microseconds of its answer; one that pauses longer costs the I/O thread
// nothing while it waits, and a pool thread waits for nobody long.
constexpr auto kPoolThreadWait = std::chrono::milliseconds(20);
// What a pool thread that serves a connection reads at once.
constexpr std::size_t kReceiveChunk = 16 * 1024;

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

// A request of a connection, from its header on, goes through these steps; each says what comes
// next, so that the I/O thread and a pool thread that serves the connection (below) take the
// same path through a request and differ only in how they wait and write.
struct Reply {
  Answer answer;
};
struct RunInvoke {
  InvokeBody invoke;
};
// A body too large to parse on the I/O thread: it is read and run where the command runs.
struct RunLargeInvoke {};
// The client waits for "100 Continue" before it sends its body.
struct SendContinue {};
// The body has not all arrived yet.
struct ReadBody {};
struct CloseConnection {};
using Step =
    std::variant<Reply, RunInvoke, RunLargeInvoke, SendContinue, ReadBody, CloseConnection>;

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

// A command that comes in while the application ends, before the server has stopped.
Answer application_ended() {
  return Answer{503, {}, {}};
}

} // namespace

class Connection final : public std::enable_shared_from_this<Connection> {
public:
  Connection(tcp::socket socket, std::shared_ptr<ConnectionOwner> server)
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
      // A pool thread that serves the connection is woken from its wait for the next request:
      // its receiving side ends, which that thread takes for the connection's end once the
      // answer it may be writing is out.
      if (self->on_pool_thread_.load()) {
        // The socket may be out of the reactor, held by its descriptor alone.
        if (const int fd = self->pool_fd_.load(); fd >= 0) {
          platform::ipc::shut_down_receiving(fd);
        } else {
          beast::error_code ignored;
          self->socket().shutdown(tcp::socket::shutdown_receive, ignored);
        }
        return;
      }
      if (!self->busy_)
        self->close();
    });
  }

private:
  void read_header() {
    if (server_->stopping())
      return close();
    begin_request();
    wait_for_header();
  }

  void begin_request() {
    parser_.emplace();
    // The body limit applies only once the guard has let the request through.
    parser_->body_limit(boost::none);
    parser_->eager(false);
  }

  // Reads and writes go to the socket itself: only the drain before a close needs the stream's
  // time limit.
  void wait_for_header() {
    busy_ = false;
    http::async_read_header(
        socket(), buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  // A header that a pool thread began to read and handed back unfinished.
  void resume_header() {
    if (server_->stopping())
      return close();
    wait_for_header();
  }

  void on_header(beast::error_code ec) {
    if (ec)
      return close();
    busy_ = true;
    follow(after_header());
  }

  Step after_header() {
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
      return Reply{std::move(*rejection)};

    switch (route_of(request.method(), path)) {
    case Route::Health: return Reply{handle_health()};
    case Route::Commands: return Reply{json_answer(list_commands_document())};
    case Route::Manifest: return Reply{json_answer(build_tool_manifest())};
    case Route::WrongMethod: return Reply{Answer{405, {}, {}}};
    case Route::NotFound: return Reply{Answer{404, {}, {}}};
    case Route::Invoke: break;
    }
    content_type_ = header(request, http::field::content_type);
    if (!is_json_content_type(content_type_))
      return Reply{unsupported_media_type()};
    if (const auto length = parser_->content_length(); length && *length > kBodyLimit)
      return Reply{body_too_large()};
    parser_->body_limit(kBodyLimit);
    const auto expect = header(request, http::field::expect);
    if (expect && beast::iequals(*expect, "100-continue"))
      return SendContinue{};
    return buffered_body();
  }

  // The body mostly arrives with the header: what is buffered already is parsed here, and a
  // body that is complete then needs no further read.
  Step buffered_body() {
    while (!parser_->is_done() && buffer_.size() != 0) {
      beast::error_code ec;
      const std::size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      if (ec == http::error::need_more)
        break;
      if (ec)
        return after_body(ec);
      if (used == 0)
        break;
    }
    if (parser_->is_done())
      return after_body({});
    return ReadBody{};
  }

  Step after_body(beast::error_code ec) {
    if (ec == http::error::body_limit)
      return Reply{body_too_large()};
    if (ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
      return CloseConnection{};
    if (ec)
      return Reply{body_read_failed(ec.message())};
    const std::string& body = parser_->get().body();
    if (body.size() > kInlineBodyBytes)
      return RunLargeInvoke{};
    auto invoke = read_invoke(content_type_, body);
    if (!invoke)
      return Reply{std::move(invoke.error())};
    return RunInvoke{std::move(*invoke)};
  }

  // On the I/O thread.
  void follow(Step step) {
    std::visit(Overloaded{
                   [this](Reply& reply) { respond(std::move(reply.answer)); },
                   [this](RunInvoke& run) {
                     if (invoke_runs_at_once(run.invoke.command))
                       return respond(run_command(std::move(run.invoke)));
                     run_on_pool(
                         [self = shared_from_this(), invoke = std::move(run.invoke)]() mutable {
                           return self->run_command(std::move(invoke));
                         });
                   },
                   [this](RunLargeInvoke&) {
                     run_on_pool([self = shared_from_this()] { return self->large_invoke(); });
                   },
                   [this](SendContinue&) { send_continue(); },
                   [this](ReadBody&) { read_body(); },
                   [this](CloseConnection&) { close(); },
               },
               step);
  }

  Answer run_command(InvokeBody invoke) {
    const auto app = server_->app();
    if (!app)
      return application_ended();
    return answer_invoke(*app, std::move(invoke));
  }

  Answer large_invoke() {
    const auto app = server_->app();
    if (!app)
      return application_ended();
    return handle_invoke(*app, content_type_, parser_->get().body());
  }

  void send_continue() {
    auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    http::async_write(socket(), *interim,
                      [self = shared_from_this(), interim](beast::error_code ec, std::size_t) {
                        if (ec)
                          return self->close();
                        self->follow(self->buffered_body());
                      });
  }

  void read_body() {
    http::async_read(socket(), buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       self->follow(self->after_body(ec));
                     });
  }

  // The command runs where it may block, and the answer is written from there at once: no
  // other operation is pending on the socket while the command runs, and the client reads its
  // answer without waiting for the I/O thread.
  template <class Work> void run_on_pool(Work work) {
    server_->runtime().post_blocking([self = shared_from_this(), work = std::move(work)]() mutable {
      self->answer_on_pool_thread(work());
    });
  }

  // A client that sends request after request on a kept connection is served on by the pool
  // thread that answered it: the thread waits for the next request itself, for a short while,
  // and runs it where it stands. Handing each request to the I/O thread and each command back
  // to the pool would wake two threads per request, which cost several times the request
  // itself. Whatever the thread cannot finish without waiting (a request that comes in parts,
  // a body announced with "100-continue"), and a connection that stays quiet, go back to the
  // I/O thread; the connection is the I/O thread's again once a handler posted there runs.
  void answer_on_pool_thread(Answer answer) {
    for (;;) {
      const bool keep = frame(std::move(answer));
      beast::error_code ec = write_on_pool_thread();
      if (ec || !keep)
        return hand_back([self = shared_from_this(), ec, keep] { self->after_write(ec, keep); });
      auto next = next_request_on_pool_thread();
      if (!next)
        return;
      answer = std::move(*next);
    }
  }

  // The answer to the connection's next request, run on this thread; none when the connection
  // went back to the I/O thread.
  std::optional<Answer> next_request_on_pool_thread() {
    leave_reactor();
    on_pool_thread_.store(true);
    // Checked after the mark, so that a stop either is seen here or wakes the wait below.
    if (server_->stopping()) {
      hand_back([self = shared_from_this()] { self->read_header(); });
      return std::nullopt;
    }
    begin_request();
    while (!parser_->is_header_done()) {
      beast::error_code ec;
      while (buffer_.size() != 0 && !parser_->is_header_done()) {
        const std::size_t used = parser_->put(buffer_.data(), ec);
        buffer_.consume(used);
        if (ec || used == 0)
          break;
      }
      if (ec && ec != http::error::need_more) {
        hand_back([self = shared_from_this()] { self->close(); });
        return std::nullopt;
      }
      if (parser_->is_header_done())
        break;
      const auto space = buffer_.prepare(kReceiveChunk);
      auto received = platform::ipc::receive_within(
          descriptor(), {static_cast<char*>(space.data()), space.size()}, kPoolThreadWait);
      if (!received || (*received && **received == 0)) {
        hand_back([self = shared_from_this()] { self->close(); });
        return std::nullopt;
      }
      if (!*received) {
        hand_back([self = shared_from_this()] { self->resume_header(); });
        return std::nullopt;
      }
      buffer_.commit(**received);
    }
    Step step = after_header();
    if (auto* reply = std::get_if<Reply>(&step))
      return std::move(reply->answer);
    if (auto* run = std::get_if<RunInvoke>(&step))
      return run_command(std::move(run->invoke));
    if (std::holds_alternative<RunLargeInvoke>(step))
      return large_invoke();
    hand_back([self = shared_from_this(), step = std::move(step)]() mutable {
      self->follow(std::move(step));
    });
    return std::nullopt;
  }

  template <class Handler> void hand_back(Handler handler) {
    on_pool_thread_.store(false);
    rejoin_reactor();
    asio::post(stream_.get_executor(), std::move(handler));
  }

  // The I/O thread's reactor hears of every arrival on a socket it holds, whether or not it
  // waits for one: while a pool thread serves the connection, each request would wake the I/O
  // thread for nothing. The socket leaves the reactor for that time and is held by its
  // descriptor; where the reactor cannot let a socket go, it stays and is only woken.
  void leave_reactor() {
    if (pool_fd_.load() >= 0)
      return;
    beast::error_code ec;
    const auto endpoint = socket().local_endpoint(ec);
    if (ec)
      return;
    const int fd = socket().release(ec);
    if (ec)
      return;
    protocol_ = endpoint.protocol();
    pool_fd_.store(fd);
  }

  // Back in the reactor before the I/O thread takes the connection again. A descriptor the
  // reactor refuses is closed by the I/O thread when it closes the connection, which its
  // operations on the socket that is no longer open lead to: closing it here could close a
  // descriptor of the same number that a shut-down on the I/O thread is about to address.
  void rejoin_reactor() {
    const int fd = pool_fd_.load();
    if (fd < 0)
      return;
    beast::error_code ec;
    socket().assign(protocol_, fd, ec);
    if (ec)
      unjoined_fd_ = fd;
    pool_fd_.store(-1);
  }

  // The framed answer, sent from the pool thread that serves the connection.
  beast::error_code write_on_pool_thread() {
    beast::error_code ec;
    if (const int fd = pool_fd_.load(); fd >= 0) {
      const std::array<std::span<const char>, 2> pieces{
          std::span<const char>(head_), std::span<const char>(body_.data(), body_sent_)};
      if (const auto failed = platform::ipc::send_all(fd, pieces))
        ec = beast::error_code(failed.value(), beast::system_category());
      return ec;
    }
    asio::write(socket(), framed(), ec);
    return ec;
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
    if (unjoined_fd_ >= 0)
      platform::ipc::close_socket(std::exchange(unjoined_fd_, -1));
    server_->connection_closed();
  }

  tcp::socket& socket() { return stream_.socket(); }
  // The socket's descriptor, whether the reactor holds the socket or a pool thread does.
  int descriptor() {
    const int held = pool_fd_.load();
    return held >= 0 ? held : socket().native_handle();
  }

  beast::tcp_stream stream_;
  std::shared_ptr<ConnectionOwner> server_;
  std::optional<asio::ip::address> peer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // Points into the parser's header, which lives until the next request.
  std::optional<std::string_view> content_type_;
  std::string head_;
  std::string body_;
  std::size_t body_sent_ = 0;
  // Read and written on the connection's executor only; a pool thread that serves the
  // connection leaves it set.
  bool busy_ = false;
  bool closed_ = false;
  // Whether a pool thread serves the connection (waits for or runs its next request).
  std::atomic<bool> on_pool_thread_ = false;
  // The socket's descriptor while it is out of the reactor (see leave_reactor), else -1.
  std::atomic<int> pool_fd_ = -1;
  tcp protocol_ = tcp::v4();
  // A descriptor the reactor would not take back, for the I/O thread to close.
  int unjoined_fd_ = -1;
  std::vector<char> drain_buffer_;
  std::size_t drained_ = 0;
};

std::shared_ptr<Connection> make_connection(tcp::socket socket,
                                            std::shared_ptr<ConnectionOwner> owner) {
  return std::make_shared<Connection>(std::move(socket), std::move(owner));
}

void start_connection(const std::shared_ptr<Connection>& connection) {
  connection->start();
}

void shut_down_connection(const std::shared_ptr<Connection>& connection) {
  connection->on_shutdown();
}

} // namespace desktop::remote_api
