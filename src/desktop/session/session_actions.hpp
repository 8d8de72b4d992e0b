// What the user and agents do to followed sessions: list them with their projects' names, end,
// focus and name one, and end one for a restart.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/session/registry.hpp"
#include "desktop/session/session_context.hpp"
#include "desktop/session/session_view.hpp"

namespace desktop::session {

// Longest custom name kept, in characters.
inline constexpr std::size_t kMaxCustomNameChars = 120;

// The custom name to store for what the user typed: trimmed; none when empty or absent; at
// most 120 characters.
std::optional<std::string> normalize_custom_name(const std::optional<std::string>& name);

// Every session, with its project's name when the database knows the project, or the name it
// last had while its session has been followed.
std::vector<SessionView> list_session_views(SessionRegistry& registry);

// How long a stop waits to see the end of a process that no wait thread follows.
inline constexpr std::chrono::milliseconds kStopEndWait{2000};

// Ends the session's process when that id still runs the session's program; a session without
// a process yet is dropped. The end of a process that this run did not spawn is recorded and
// announced once seen, within `end_wait`, else by the reaper. validation_error "Unknown session".
std::expected<void, AppError> kill_session(const SessionContext& context,
                                           const std::string& session_id,
                                           std::chrono::milliseconds end_wait = kStopEndWait);

// Brings the main window of a process to the front; whether one was found. The window system's
// search in use; tests answer it themselves.
using FocusProcessWindow = std::function<bool(std::uint32_t pid)>;

std::expected<void, AppError> focus_session(SessionRegistry& registry,
                                            const std::string& session_id,
                                            const FocusProcessWindow& focus);

// Stores the normalized name and writes the sessions file.
std::expected<void, AppError> rename_session(SessionRegistry& registry,
                                             const std::string& session_id,
                                             const std::optional<std::string>& name);

// What a restart launches again: the session's project, in the mode asked for or the session's
// own, reopening its scene.
struct SessionRestart {
  std::string project_id;
  bool use_dev_overrides = false;
  std::optional<std::string> hip_file;
};

// Ends the session's process (when it is still the session's) for a restart; the old record
// stays until its exit is recorded.
std::expected<SessionRestart, AppError>
end_session_for_restart(SessionRegistry& registry, const std::string& session_id,
                        std::optional<bool> use_dev_overrides);

} // namespace desktop::session
