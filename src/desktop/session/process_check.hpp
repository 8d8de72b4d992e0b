// Whether a session's process id still names its Houdini: the check of the reaper, and of
// kill and restart before they signal anything.
#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "desktop/session/model.hpp"
#include "platform/process/process_table.hpp"

namespace desktop::session {

using ProcessTable = std::map<std::uint32_t, platform::ProcessEntry>;

enum class ProcessMatch {
  Absent,   // no process id, or no live process with it
  Ours,     // the session's program runs under that id
  Recycled, // another program has the id now
};

// Ours when the record's `exePath` equals the process's executable path byte for byte; for a
// record without one, when the executable path, a space and the process name, lower-cased,
// hold "houdini". An unreadable executable path matches no `exePath`.
ProcessMatch classify_session_process(const Session& session, const ProcessTable& table);

// The process table of the sessions' process ids.
ProcessTable process_table_for(std::span<const Session> sessions);

// The same check for one session, reading the process list for its id alone.
ProcessMatch check_session_process(const Session& session);

} // namespace desktop::session
