// One connection of the session pipe: its request line read within the time limit, answered,
// and closed. A heartbeat's line is mostly there by the time its connection is accepted, and
// its answer fits the socket at once: such an exchange is finished where it was accepted,
// without handing the socket to the event loop (which would register it with the system's
// poller and take it out again, more than the exchange itself costs). The rest waits on the
// I/O context.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/session/session_context.hpp"
#include "desktop/session/snapshot_coalescer.hpp"
#include "platform/unique_fd.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::session {

inline constexpr std::string_view kPipeLogTarget = "brackenfold_desktop_lib::session::ipc";

// What every exchange of one server needs.
struct PipeServing {
  base::runtime::Runtime& runtime;
  std::shared_ptr<const SessionContext> context;
  std::shared_ptr<SnapshotCoalescer> snapshot;
  std::string start_time;
  // A connection that has not sent its request line by then is closed unanswered.
  std::chrono::milliseconds read_timeout;
};

// Serves a connection just accepted from a peer of this user. On the I/O thread.
void serve_pipe_connection(platform::UniqueFd socket,
                           const std::shared_ptr<const PipeServing>& serving);

} // namespace desktop::session
