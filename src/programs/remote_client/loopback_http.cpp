#include "programs/remote_client/loopback_http.hpp"

#include "base/http/header.hpp"
#include "base/http/http_error.hpp"
#include "platform/ipc/loopback_tcp.hpp"
#include "platform/os_error.hpp"

#include <fmt/format.h>

#include <array>

namespace programs::remote_client {
namespace {

// How long one wait on the socket lasts before a cancellation is looked at again, once the
// first wait of an answer has run out.
constexpr std::chrono::milliseconds kCancelCheck{50};
// Connections kept idle at most: a burst of calls at once leaves no more than these open.
constexpr std::size_t kMaxIdle = 8;

bool cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

bool out_of_resources(const std::error_code& error) {
  return error == std::errc::too_many_files_open ||
         error == std::errc::too_many_files_open_in_system ||
         error == std::errc::not_enough_memory || error == std::errc::no_buffer_space;
}

} // namespace

struct LoopbackHttp::Attempt {
  std::expected<HttpAnswer, ClientError> result;
  // The connection was found closed before any byte of an answer came: a kept one the API
  // had ended, which says nothing about the request.
  bool stale = false;
};

LoopbackHttp::LoopbackHttp(std::uint16_t port)
    : port_(port), host_(fmt::format("127.0.0.1:{}", port)) {}

std::expected<HttpAnswer, ClientError> LoopbackHttp::send(const LoopbackRequest& request,
                                                          const std::atomic<bool>* cancel,
                                                          const SlowAnswer& on_slow) const {
  if (cancelled(cancel))
    return std::unexpected(Cancelled{});
  // A token from a file or the command line that would end its header line would put lines of
  // its own into the request.
  if (!base::http::is_valid_header_value(request.bearer))
    return std::unexpected(
        TransportFailed{port_, base::http::InvalidHeader{"Authorization"}.message()});
  std::string wire = fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nAuthorization: Bearer {}\r\n"
                                 "User-Agent: brackenfold-desktop-client\r\n",
                                 request.method, request.path, host_, request.bearer);
  if (!request.json_body.empty())
    fmt::format_to(std::back_inserter(wire),
                   "Content-Type: application/json\r\nContent-Length: {}\r\n",
                   request.json_body.size());
  wire += "\r\n";
  wire += request.json_body;

  bool kept = false;
  auto first = connection(/*fresh=*/false, kept, on_slow);
  if (!first)
    return std::unexpected(std::move(first.error()));
  Attempt tried = attempt(std::move(*first), kept, wire, request, cancel, on_slow);
  // The API ends connections that sit idle: a kept one it has closed is replaced, once.
  if (tried.stale && kept) {
    auto fresh = connection(/*fresh=*/true, kept, on_slow);
    if (!fresh)
      return std::unexpected(std::move(fresh.error()));
    tried = attempt(std::move(*fresh), kept, wire, request, cancel, on_slow);
  }
  return std::move(tried.result);
}

LoopbackHttp::Attempt LoopbackHttp::attempt(platform::UniqueFd connection, bool kept,
                                            std::string_view wire, const LoopbackRequest& request,
                                            const std::atomic<bool>* cancel,
                                            const SlowAnswer& on_slow) const {
  const auto slow = [&on_slow] {
    if (on_slow)
      on_slow();
  };
  const auto broken = [this](std::string_view what, const std::error_code& error) {
    return std::unexpected(ClientError(
        TransportFailed{port_, fmt::format("{}: {}", what, platform::os_error_text(error))}));
  };
  while (!wire.empty()) {
    if (cancelled(cancel))
      return {std::unexpected(Cancelled{})};
    const auto sent = platform::ipc::send_some(connection.get(), wire);
    if (!sent)
      return {broken("sending the request failed", sent.error()), kept};
    if (*sent == 0)
      slow();
    wire.remove_prefix(*sent);
  }

  const auto deadline = request.answer_within
                            ? std::chrono::steady_clock::now() + *request.answer_within
                            : std::chrono::steady_clock::time_point::max();
  const auto too_late = [&request, deadline] {
    return request.answer_within && std::chrono::steady_clock::now() >= deadline;
  };
  const auto no_answer = [this, &request] {
    return std::unexpected(ClientError(NoAnswer{
        port_, std::chrono::duration_cast<std::chrono::seconds>(*request.answer_within).count()}));
  };

  HttpAnswerReader reader;
  std::array<char, 64 * 1024> buffer;
  // Past the first wait, the waits are longer: a command that runs for minutes is not woken
  // for every few milliseconds of it.
  bool waits_longer = false;
  for (;;) {
    const auto received = platform::ipc::receive_some(connection.get(), buffer);
    if (!received)
      return {broken("receiving the answer failed", received.error()),
              kept && !reader.received_any()};
    if (!received->has_value()) {
      if (cancelled(cancel))
        return {std::unexpected(Cancelled{})};
      if (too_late())
        return {no_answer()};
      if (!waits_longer) {
        waits_longer = true;
        platform::ipc::set_receive_slice(connection.get(), kCancelCheck);
        slow();
      }
      continue;
    }
    if (**received == 0) {
      if (auto ended = reader.end(); !ended) {
        const bool stale = kept && !reader.received_any();
        if (ended.error().kind == AnswerFault::Kind::NotHttp)
          return {std::unexpected(NotBrackenfold{port_, 0}), stale};
        return {std::unexpected(TransportFailed{port_, ended.error().detail}), stale};
      }
      return {std::move(reader.answer())};
    }
    const auto whole = reader.take(std::string_view(buffer.data(), **received));
    if (!whole) {
      if (whole.error().kind == AnswerFault::Kind::NotHttp)
        return {std::unexpected(NotBrackenfold{port_, 0})};
      return {std::unexpected(TransportFailed{port_, whole.error().detail})};
    }
    // A peer that trickles bytes without end is no quicker to answer than a silent one.
    if (!*whole && too_late())
      return {no_answer()};
    if (*whole) {
      HttpAnswer answer = std::move(reader.answer());
      if (answer.reusable) {
        if (waits_longer)
          platform::ipc::set_receive_slice(connection.get(), kFirstWait);
        keep(std::move(connection));
      }
      return {std::move(answer)};
    }
  }
}

std::expected<platform::UniqueFd, ClientError>
LoopbackHttp::connection(bool fresh, bool& kept, const SlowAnswer& on_slow) const {
  if (!fresh) {
    std::unique_lock lock(lock_);
    while (!idle_.empty()) {
      platform::UniqueFd idle = std::move(idle_.back());
      idle_.pop_back();
      lock.unlock();
      if (!platform::ipc::idle_connection_spent(idle.get())) {
        kept = true;
        return idle;
      }
      idle.reset();
      lock.lock();
    }
  }
  kept = false;
  // A listener whose backlog is full keeps a connect waiting.
  if (on_slow)
    on_slow();
  auto connected =
      platform::ipc::connect_loopback_tcp(port_, kConnectTimeout, kCancelCheck, kFirstWait);
  if (connected)
    return std::move(*connected);
  const std::error_code& error = connected.error();
  if (error == std::errc::timed_out)
    return std::unexpected(NotAccepted{
        port_, std::chrono::duration_cast<std::chrono::seconds>(kConnectTimeout).count()});
  if (out_of_resources(error))
    return std::unexpected(
        TransportFailed{port_, "no connection could be made: " + platform::os_error_text(error)});
  return std::unexpected(NotRunning{port_});
}

void LoopbackHttp::keep(platform::UniqueFd connection) const {
  std::scoped_lock lock(lock_);
  if (idle_.size() < kMaxIdle)
    idle_.push_back(std::move(connection));
}

} // namespace programs::remote_client
