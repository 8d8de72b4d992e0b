// HTTP/1.1 to the remote-control API on 127.0.0.1, spoken on a plain socket: a request goes out
// on a connection kept from an earlier one when there is one, so that a call costs one write and
// one read rather than a connection and an HTTP library's round of set-up. Calls run at once
// from several threads, each on a connection of its own; a kept connection that the API closed
// between calls is replaced once by a new one.
#pragma once

#include "platform/unique_fd.hpp"
#include "programs/remote_client/client_error.hpp"
#include "programs/remote_client/http_answer_reader.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace programs::remote_client {

// Called, on the calling thread, when an answer does not come at once (its first wait runs
// out, or a connection must be made first): a caller with other work waiting (a server reading
// its client's next message) hands that work on then rather than before every call. It may be
// called more than once in a call.
using SlowAnswer = std::function<void()>;

struct LoopbackRequest {
  std::string_view method;
  std::string_view path;
  std::string_view bearer = {};
  // A body is sent as JSON; a request without one sends none.
  std::string_view json_body = {};
  // How long the whole answer may take, for a request the API answers at once; none for a
  // command, which takes as long as it runs.
  std::optional<std::chrono::milliseconds> answer_within = {};
};

class LoopbackHttp {
public:
  // Loopback accepts at once or refuses at once; the bound is for a listener that does neither.
  static constexpr std::chrono::milliseconds kConnectTimeout{10'000};
  // How long an answer may take before it is slow: a command that does nothing much answers
  // in a small part of it.
  static constexpr std::chrono::milliseconds kFirstWait{2};

  explicit LoopbackHttp(std::uint16_t port);

  // The answer, of any status. Failures: NotRunning when nothing accepts the connection,
  // NotBrackenfold when what answers does not speak HTTP, NoAnswer when the answer is not whole
  // within the request's `answer_within`, Cancelled once `*cancel` is set, TransportFailed for
  // the rest. An answer has no time limit unless the request gives one.
  std::expected<HttpAnswer, ClientError> send(const LoopbackRequest& request,
                                              const std::atomic<bool>* cancel,
                                              const SlowAnswer& on_slow = {}) const;

private:
  struct Attempt;

  // One round on `connection`: the request `wire` out, its answer in. `kept`: the connection
  // served an earlier request.
  Attempt attempt(platform::UniqueFd connection, bool kept, std::string_view wire,
                  const LoopbackRequest& request, const std::atomic<bool>* cancel,
                  const SlowAnswer& on_slow) const;
  // A kept connection that still works (unless `fresh`), else a new one; `kept` says which.
  std::expected<platform::UniqueFd, ClientError> connection(bool fresh, bool& kept,
                                                            const SlowAnswer& on_slow) const;
  void keep(platform::UniqueFd connection) const;

  std::uint16_t port_;
  std::string host_;
  mutable std::mutex lock_;
  mutable std::vector<platform::UniqueFd> idle_; // guarded by lock_
};

} // namespace programs::remote_client
