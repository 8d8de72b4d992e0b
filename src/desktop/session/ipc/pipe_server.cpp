#include "desktop/session/ipc/pipe_server.hpp"

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <filesystem>
#include <future>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/session/ipc/endpoint.hpp"
#include "desktop/session/ipc/pipe_protocol.hpp"
#include "desktop/session/snapshot_coalescer.hpp"
#include "platform/ipc/local_socket.hpp"
#include "platform/os_error.hpp"

namespace desktop::session {
namespace {

namespace asio = boost::asio;
using Local = asio::local::stream_protocol;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::ipc";

void log_unavailable(const std::string& endpoint, const std::error_code& error) {
  base::log::warn(kTarget, "Session IPC: callback channel unavailable ({}): {}", endpoint,
                  platform::os_error_text(error));
}

// Lines longer than this are parsed on the task pool, so that no request holds the I/O thread
// for long; the bridge's own lines are far shorter.
constexpr std::size_t kInlineLineBytes = 64 * 1024;

// One exchange: a request line read within the time limit, the answer worked out, then written
// back; the connection closes after it. Answers that only read or touch the records (a
// heartbeat, a ping, a refusal) are worked out on the I/O thread; a change the front-end shows
// is saved and announced on the task pool before its answer goes out.
class Connection : public std::enable_shared_from_this<Connection> {
public:
  Connection(Local::socket socket, base::runtime::Runtime& runtime,
             std::shared_ptr<const SessionContext> context,
             std::shared_ptr<SnapshotCoalescer> snapshot,
             std::shared_ptr<const std::string> start_time, std::chrono::milliseconds read_timeout)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), buffer_(kMaxRequestBytes),
        runtime_(runtime), context_(std::move(context)), snapshot_(std::move(snapshot)),
        start_time_(std::move(start_time)), read_timeout_(read_timeout) {}

  void start() {
    timer_.expires_after(read_timeout_);
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
      if (!error)
        self->socket_.close();
    });
    asio::async_read_until(
        socket_, buffer_, '\n',
        [self = shared_from_this()](const boost::system::error_code& error, std::size_t length) {
          self->timer_.cancel();
          self->on_read(error, length);
        });
  }

private:
  void on_read(const boost::system::error_code& error, std::size_t length) {
    // Whatever came before the end of the stream, or the first 1 MiB without a newline, is
    // the request as well; it is then answered as the JSON it fails to be.
    const bool whole_buffer = error == asio::error::eof || error == asio::error::not_found;
    if (error && !whole_buffer) {
      base::log::debug(kTarget, "Session IPC: connection error: {}", error.message());
      return;
    }
    const std::size_t size = whole_buffer ? buffer_.size() : length;
    if (size == 0)
      return;
    std::string line(asio::buffers_begin(buffer_.data()),
                     asio::buffers_begin(buffer_.data()) + static_cast<std::ptrdiff_t>(size));
    if (!base::text::is_valid_utf8(line)) {
      base::log::debug(kTarget, "Session IPC: connection error: {}",
                       "stream did not contain valid UTF-8");
      return;
    }
    if (line.size() > kInlineLineBytes) {
      return runtime_.post(
          [self = shared_from_this(), line = std::move(line)] { self->answer(line); });
    }
    answer(line);
  }

  void answer(const std::string& line) {
    if (!context_->registry)
      return;
    SessionRegistry registry = *context_->registry;
    PipeAnswer answer = answer_pipe_line(registry, *start_time_, line);
    reply_ = std::move(answer.line);
    if (answer.announce) {
      return runtime_.post([self = shared_from_this()] {
        self->snapshot_->write_now();
        self->context_->announce();
        self->send_reply();
      });
    }
    // A heartbeat: its timestamp reaches the file, and the event, a moment later.
    if (answer.save)
      snapshot_->write_soon();
    send_reply();
  }

  void send_reply() {
    asio::async_write(
        socket_, asio::buffer(reply_),
        [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
          if (error)
            base::log::debug(kTarget, "Session IPC: connection error: {}", error.message());
          boost::system::error_code ignored;
          self->socket_.shutdown(Local::socket::shutdown_both, ignored);
        });
  }

  Local::socket socket_;
  asio::steady_timer timer_;
  asio::streambuf buffer_;
  std::string reply_;
  base::runtime::Runtime& runtime_;
  std::shared_ptr<const SessionContext> context_;
  std::shared_ptr<SnapshotCoalescer> snapshot_;
  std::shared_ptr<const std::string> start_time_;
  std::chrono::milliseconds read_timeout_;
};

} // namespace

struct SessionPipeServer::Impl : std::enable_shared_from_this<SessionPipeServer::Impl> {
  Impl(base::runtime::Runtime& runtime, Local::acceptor acceptor, SessionContext context,
       std::string endpoint, std::string start_time, Options options)
      : runtime(runtime), acceptor(std::move(acceptor)),
        context(std::make_shared<const SessionContext>(std::move(context))),
        // Heartbeats are announced with their delayed write: the Sessions tab shows their age.
        snapshot(std::make_shared<SnapshotCoalescer>(
            runtime, this->context->registry.value_or(SessionRegistry{}), options.snapshot_delay,
            [context = this->context] { context->announce(); })),
        endpoint(std::move(endpoint)),
        start_time(std::make_shared<const std::string>(std::move(start_time))), options(options) {}

  void accept_next() {
    acceptor.async_accept([self = shared_from_this()](const boost::system::error_code& error,
                                                      Local::socket socket) {
      if (error == asio::error::operation_aborted || self->stopped)
        return;
      if (error) {
        if (error == asio::error::connection_aborted || error == asio::error::interrupted) {
          self->accept_next();
          return;
        }
        log_unavailable(self->endpoint, error);
        return;
      }
      // Another user's process is refused before a byte is read.
      if (platform::ipc::peer_is_current_user(socket.native_handle())) {
        std::make_shared<Connection>(std::move(socket), self->runtime, self->context,
                                     self->snapshot, self->start_time, self->options.read_timeout)
            ->start();
      }
      self->accept_next();
    });
  }

  base::runtime::Runtime& runtime;
  Local::acceptor acceptor;
  std::shared_ptr<const SessionContext> context;
  std::shared_ptr<SnapshotCoalescer> snapshot;
  std::string endpoint;
  std::shared_ptr<const std::string> start_time;
  Options options;
  bool stopped = false; // touched on the I/O context only
};

std::expected<std::shared_ptr<SessionPipeServer>, std::error_code>
SessionPipeServer::start(base::runtime::Runtime& runtime, SessionContext context,
                         std::string endpoint, std::string start_time, Options options) {
  const std::filesystem::path path(endpoint);
  // The socket's folder keeps every other user out.
  if (auto created = environment::create_app_dir_all(path.parent_path()); !created) {
    log_unavailable(endpoint, created.error());
    return std::unexpected(created.error());
  }
  std::error_code ignored;
  std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ignored);
  auto fd = platform::ipc::listen_local_exclusive(path);
  if (!fd) {
    log_unavailable(endpoint, fd.error());
    return std::unexpected(fd.error());
  }
  Local::acceptor acceptor(runtime.io_context());
  boost::system::error_code error;
  acceptor.assign(Local(), fd->release(), error);
  if (error) {
    log_unavailable(endpoint, error);
    return std::unexpected(std::error_code(error.value(), std::system_category()));
  }
  base::log::info(kTarget, "Session IPC listening on {}", endpoint);
  auto impl = std::make_shared<Impl>(runtime, std::move(acceptor), std::move(context),
                                     std::move(endpoint), std::move(start_time), options);
  asio::post(impl->acceptor.get_executor(), [impl] { impl->accept_next(); });
  return std::shared_ptr<SessionPipeServer>(new SessionPipeServer(impl));
}

SessionPipeServer::~SessionPipeServer() = default;

void SessionPipeServer::stop() {
  auto impl = impl_;
  std::promise<void> done;
  auto finished = done.get_future();
  asio::post(impl->acceptor.get_executor(), [impl, &done] {
    impl->stopped = true;
    boost::system::error_code ignored;
    impl->acceptor.close(ignored);
    std::error_code removed;
    std::filesystem::remove(impl->endpoint, removed);
    done.set_value();
  });
  finished.wait();
  impl->snapshot->close();
}

std::shared_ptr<SessionPipeServer> serve_session_pipe(base::runtime::Runtime& runtime,
                                                      const SessionContext& context,
                                                      std::string start_time) {
  auto endpoint = session_ipc_endpoint();
  if (!endpoint) {
    base::log::warn(kTarget, "Session IPC: could not resolve home dir; callback channel disabled");
    return nullptr;
  }
  auto server =
      SessionPipeServer::start(runtime, context, std::move(*endpoint), std::move(start_time));
  return server ? std::move(*server) : nullptr;
}

} // namespace desktop::session
