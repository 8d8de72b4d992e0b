#include "desktop/session/ipc/pipe_connection.hpp"

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <chrono>
#include <cstring>
#include <optional>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/text/utf8.hpp"
#include "desktop/session/ipc/pipe_protocol.hpp"
#include "desktop/session/ipc/pipe_server.hpp"
#include "platform/ipc/local_socket.hpp"
#include "platform/ipc/receive_within.hpp"

namespace desktop::session {
namespace {

namespace asio = boost::asio;
using Local = asio::local::stream_protocol;

// Lines longer than this are parsed on the task pool, so that no request holds the I/O thread
// for long; the bridge's own lines are far shorter.
constexpr std::size_t kInlineLineBytes = 64 * 1024;
// What is taken from a connection as soon as it is accepted: any line the bridge sends.
constexpr std::size_t kFirstReceiveBytes = 8192;
// How long the I/O thread waits for a first line that has not arrived with the connection; a
// connection still quiet then is waited on by the I/O context. Only the user's own processes
// get this far.
constexpr auto kFirstLineWait = std::chrono::milliseconds(1);

void log_connection_error(std::string_view what) {
  base::log::debug(kPipeLogTarget, "Session IPC: connection error: {}", what);
}

// The answer to a whole request line; none when the connection is to close unanswered.
std::optional<PipeAnswer> answer_line(const PipeServing& serving, std::string_view line) {
  if (!base::text::is_valid_utf8(line)) {
    log_connection_error("stream did not contain valid UTF-8");
    return std::nullopt;
  }
  if (!serving.context->registry)
    return std::nullopt;
  SessionRegistry registry = *serving.context->registry;
  return answer_pipe_line(registry, serving.start_time, line);
}

// An exchange that waits on the I/O context: for the rest of its request line, for the task
// pool to save and announce a change, or for room to send its answer. The connection closes
// after the answer.
class Connection : public std::enable_shared_from_this<Connection> {
public:
  // The connection handed to the I/O context; none when it refuses it (logged).
  static std::shared_ptr<Connection> adopt(platform::UniqueFd socket,
                                           std::shared_ptr<const PipeServing> serving) {
    Local::socket held(serving->runtime.io_context());
    boost::system::error_code error;
    held.assign(Local(), socket.get(), error);
    if (error) {
      log_connection_error(error.message());
      return nullptr;
    }
    socket.release();
    return std::make_shared<Connection>(std::move(held), std::move(serving));
  }

  Connection(Local::socket socket, std::shared_ptr<const PipeServing> serving)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), buffer_(kMaxRequestBytes),
        serving_(std::move(serving)) {}

  // Reads the request line on from `received`, what was taken from the socket already.
  void read(std::string_view received) {
    std::memcpy(buffer_.prepare(received.size()).data(), received.data(), received.size());
    buffer_.commit(received.size());
    timer_.expires_after(serving_->read_timeout);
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

  // A change the front-end shows is saved and announced on the task pool before its answer
  // goes out; a heartbeat's timestamp reaches the file, and the event, a moment later.
  void finish(PipeAnswer answer) {
    if (answer.announce) {
      return serving_->runtime.post([self = shared_from_this(), line = std::move(answer.line)] {
        self->serving_->snapshot->write_now();
        self->serving_->context->announce();
        self->send_reply(line, 0);
      });
    }
    if (answer.save)
      serving_->snapshot->write_soon();
    send_reply(std::move(answer.line), 0);
  }

  // Sends `reply` from `offset` on, then closes.
  void send_reply(std::string reply, std::size_t offset) {
    reply_ = std::move(reply);
    asio::async_write(
        socket_, asio::buffer(reply_) + offset,
        [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
          if (error)
            log_connection_error(error.message());
          boost::system::error_code ignored;
          self->socket_.shutdown(Local::socket::shutdown_both, ignored);
        });
  }

private:
  void on_read(const boost::system::error_code& error, std::size_t length) {
    // Whatever came before the end of the stream, or the first 1 MiB without a newline, is
    // the request as well; it is then answered as the JSON it fails to be.
    const bool whole_buffer = error == asio::error::eof || error == asio::error::not_found;
    if (error && !whole_buffer) {
      log_connection_error(error.message());
      return;
    }
    const std::size_t size = whole_buffer ? buffer_.size() : length;
    if (size == 0)
      return;
    std::string line(asio::buffers_begin(buffer_.data()),
                     asio::buffers_begin(buffer_.data()) + static_cast<std::ptrdiff_t>(size));
    if (line.size() > kInlineLineBytes) {
      return serving_->runtime.post(
          [self = shared_from_this(), line = std::move(line)] { self->answer(line); });
    }
    answer(line);
  }

  void answer(const std::string& line) {
    if (auto answer = answer_line(*serving_, line))
      finish(std::move(*answer));
  }

  Local::socket socket_;
  asio::steady_timer timer_;
  asio::streambuf buffer_;
  std::string reply_;
  std::shared_ptr<const PipeServing> serving_;
};

} // namespace

void serve_pipe_connection(platform::UniqueFd socket,
                           const std::shared_ptr<const PipeServing>& serving) {
  std::array<char, kFirstReceiveBytes> first;
  auto received = platform::ipc::receive_waiting(socket.get(), first);
  if (!received && platform::ipc::is_would_block(received.error())) {
    // The bridge sends its line right after it connects, mostly a moment after the connection
    // is taken: waiting that moment here costs less than handing the connection to the I/O
    // context, which waits for it with a second round of the poller.
    auto within = platform::ipc::receive_within(socket.get(), first, kFirstLineWait);
    if (!within)
      received = std::unexpected(within.error());
    else if (*within)
      received = **within;
  }
  if (!received && !platform::ipc::is_would_block(received.error()))
    return log_connection_error(received.error().message());
  if (received && *received == 0)
    return; // ended before sending anything: closed unanswered
  const std::string_view bytes(first.data(), received.value_or(0));
  const auto newline = bytes.find('\n');
  if (newline == std::string_view::npos) {
    if (auto connection = Connection::adopt(std::move(socket), serving))
      connection->read(bytes);
    return;
  }
  // Anything after the first line is never looked at.
  auto answer = answer_line(*serving, bytes.substr(0, newline + 1));
  if (!answer)
    return;
  if (answer->announce) {
    if (auto connection = Connection::adopt(std::move(socket), serving))
      connection->finish(std::move(*answer));
    return;
  }
  if (answer->save)
    serving->snapshot->write_soon();
  const auto sent = platform::ipc::send_waiting(socket.get(), answer->line);
  if (!sent && !platform::ipc::is_would_block(sent.error()))
    return log_connection_error(sent.error().message());
  // Closing ends the connection as shutting it down would: the client reads the answer and
  // then the end.
  if (const std::size_t done = sent.value_or(0); done < answer->line.size()) {
    if (auto connection = Connection::adopt(std::move(socket), serving))
      connection->send_reply(std::move(answer->line), done);
  }
}

} // namespace desktop::session
