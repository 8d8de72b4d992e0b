// The named changes that the session layer applies to one record through
// `SessionRegistry::update_session`: what the bridge's reports, the launcher, the exit
// watcher and the reaper do to a session. `now` is the time stamp text of the change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/session/model.hpp"

namespace desktop::session {

// "sessions.register": the process id is taken only while the record has none (it is fixed
// at spawn or connect and never moved afterwards); port and scene when given; running.
void apply_session_register(Session& session, std::optional<std::uint32_t> pid,
                            std::optional<std::uint16_t> port,
                            const std::optional<std::string>& hip_file, const std::string& now);

// "sessions.notify_rpc_ready": the bridge's port; running.
void set_session_rpc_port(Session& session, std::uint16_t port, const std::string& now);

// "sessions.heartbeat": a fresh heartbeat; unresponsive becomes running again, nothing else.
void touch_session_heartbeat(Session& session, const std::string& now);

// The new state and exit record of an ended process.
void record_session_exit(Session& session, SessionState state, ExitInfo exit);

// The end of a process that no wait thread of this run follows (an adopted or re-adopted
// session), whose exit code cannot be known: exited, as "killed" when the user asked it to stop,
// else "unknown". An exit recorded meanwhile is kept.
void record_unobserved_exit(Session& session, const std::string& now);

} // namespace desktop::session
