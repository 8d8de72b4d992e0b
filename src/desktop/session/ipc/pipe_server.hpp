// The session pipe server: the channel through which the bridge inside each Houdini checks in,
// reports and sends heartbeats. Here a Unix socket served on the runtime's I/O context: one
// request line and one response line per connection, at most 1 MiB, read within 5 s; only
// connections of this user are served. Every successful session method is followed by a
// snapshot write and, heartbeats excepted, by "session-changed-event"; a heartbeat's write
// comes shortly after, shared with the heartbeats that follow, and stopping writes it at once.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <system_error>

#include "desktop/session/session_context.hpp"
#include "desktop/session/snapshot_coalescer.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::session {

inline constexpr std::size_t kMaxRequestBytes = 1'048'576;
inline constexpr std::chrono::seconds kRequestReadTimeout{5};

struct SessionPipeOptions {
  // A connection that has not sent its request line by then is closed unanswered.
  std::chrono::milliseconds read_timeout = kRequestReadTimeout;
  // How long a heartbeat's change may wait before the snapshot is rewritten.
  std::chrono::milliseconds snapshot_delay = kSnapshotDelay;
};

class SessionPipeServer {
public:
  using Options = SessionPipeOptions;

  // Listens at `endpoint` and serves until stopped or until accepting fails. Logs "Session IPC
  // listening on {}", or the warning "Session IPC: callback channel unavailable ({}): {}" and
  // returns the error (a live server at the endpoint is EADDRINUSE).
  static std::expected<std::shared_ptr<SessionPipeServer>, std::error_code>
  start(base::runtime::Runtime& runtime, SessionContext context, std::string endpoint,
        std::string start_time, Options options = {});

  ~SessionPipeServer();
  SessionPipeServer(const SessionPipeServer&) = delete;
  SessionPipeServer& operator=(const SessionPipeServer&) = delete;

  // Stops accepting, removes the socket file and writes a snapshot still pending; connections
  // in hand finish. Any thread but the runtime's I/O thread.
  void stop();

  struct Impl;

private:
  explicit SessionPipeServer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

// The start-up step: serves the pipe until the returned server is stopped; none when it could
// not start (logged), with "Session IPC: could not resolve home dir; callback channel
// disabled" when there is no endpoint.
std::shared_ptr<SessionPipeServer> serve_session_pipe(base::runtime::Runtime& runtime,
                                                      const SessionContext& context,
                                                      std::string start_time);

} // namespace desktop::session
