// One tracked Houdini session as the registry keeps it, written to sessions.json and shown in
// the sessions list: its lifecycle state, how it entered the registry and how it ended.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/codec/descriptor.hpp"
#include "desktop/events/typed_events.hpp"

namespace desktop {

enum class SessionState { Starting, Running, Unresponsive, BridgeUnavailable, Exited, Crashed };

enum class SessionSource { Spawned, Adopted };

struct ExitInfo {
  std::optional<std::int32_t> code;
  std::string kind;
  std::string at;
};

// The description is never registered on its own: records that flatten a session inline it.
struct Session {
  std::string session_id;
  std::string launch_nonce;
  std::optional<std::uint32_t> pid;
  std::optional<std::string> exe_path;
  std::optional<std::uint16_t> port;
  SessionState state = SessionState::Starting;
  std::optional<std::string> project_id;
  std::optional<std::string> hip_file;
  std::optional<std::string> custom_name;
  std::optional<std::string> activity;
  std::optional<std::string> last_heartbeat;
  SessionSource source = SessionSource::Spawned;
  std::string started_at;
  std::optional<ExitInfo> exit;
  bool use_dev_overrides = false;
  std::string token;
  bool owned = false;
  // The user asked for this process to end (a stop or a restart): the end it then meets is no
  // crash. Never persisted, like the token and `owned`.
  bool stop_requested = false;
  // The project's name as the list last found it, shown once the project is gone (deleted while
  // its Houdini runs). Never persisted.
  std::optional<std::string> last_project_name;
};

// The payload of "session-changed-event"; it carries no data.
struct SessionChangedEvent {};

const base::codec::EnumDesc& describe(base::codec::Tag<SessionState>);
const base::codec::EnumDesc& describe(base::codec::Tag<SessionSource>);
const base::codec::RecordDesc& describe(base::codec::Tag<ExitInfo>);
const base::codec::RecordDesc& describe(base::codec::Tag<Session>);
const base::codec::RecordDesc& describe(base::codec::Tag<SessionChangedEvent>);

// Whether the state is one a session ends in.
inline bool is_terminal(SessionState state) {
  return state == SessionState::Exited || state == SessionState::Crashed;
}

// The state's name in log lines ("Running", "BridgeUnavailable").
std::string_view session_state_log_name(SessionState state);

// "session-changed-event", sent directly: the caller gets the send error and drops it.
std::expected<void, events::EmitError> emit_session_changed(const webview::AppHandle& app);

} // namespace desktop
