#include "desktop/session/session_changes.hpp"

namespace desktop::session {

void apply_session_register(Session& session, std::optional<std::uint32_t> pid,
                            std::optional<std::uint16_t> port,
                            const std::optional<std::string>& hip_file, const std::string& now) {
  if (pid && !session.pid)
    session.pid = pid;
  if (port)
    session.port = port;
  if (hip_file)
    session.hip_file = hip_file;
  session.state = SessionState::Running;
  session.last_heartbeat = now;
}

void set_session_rpc_port(Session& session, std::uint16_t port, const std::string& now) {
  session.port = port;
  session.state = SessionState::Running;
  session.last_heartbeat = now;
}

void touch_session_heartbeat(Session& session, const std::string& now) {
  session.last_heartbeat = now;
  if (session.state == SessionState::Unresponsive)
    session.state = SessionState::Running;
}

void record_session_exit(Session& session, SessionState state, ExitInfo exit) {
  session.state = state;
  session.exit = std::move(exit);
}

void record_unobserved_exit(Session& session, const std::string& now) {
  if (is_terminal(session.state))
    return;
  record_session_exit(session, SessionState::Exited,
                      ExitInfo{std::nullopt, session.stop_requested ? "killed" : "unknown", now});
}

} // namespace desktop::session
