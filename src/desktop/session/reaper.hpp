// The reaper keeps the registry honest across process ends and application restarts: once at
// start it re-adopts the Houdini sessions of `sessions.json` that still run, then every 5 s it
// checks each session that no wait thread owns against the process list.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/time/rfc3339.hpp"
#include "desktop/session/process_check.hpp"
#include "desktop/session/session_context.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::session {

inline constexpr std::chrono::seconds kReaperInterval{5};
// A running session whose last heartbeat is older becomes unresponsive.
inline constexpr std::chrono::seconds kHeartbeatWindow{30};
// A starting session without a process id that is older is dropped.
inline constexpr std::chrono::seconds kStartupLimit{150};
// How long a finished record stays listed at least, counted from its exit: the end is announced
// when it is recorded, and the page that lists the sessions then must still find it, with its
// exit code, even when a pass comes a moment after the exit. An exit this reaper recorded is
// as old as one interval at the next pass, so it still goes then.
inline constexpr std::chrono::seconds kFinishedShownFor{3};

// How long after a pass at `now` the next one comes: one interval, or sooner, when a finished
// record among `sessions` is still held back then, as soon as it is due to go, so that it
// leaves the list once it has been shown for kFinishedShownFor rather than a whole interval
// later.
std::chrono::milliseconds next_reaper_pass_in(const std::vector<Session>& sessions,
                                              base::time::TimePoint now);

// The start-up reconciliation: the records of the snapshot whose process is still theirs come
// back adopted, unresponsive and without a token; the snapshot is written again (unless the
// file held no record). The number re-adopted.
std::size_t reconcile_sessions_at_start(const SessionContext& context);

// One pass over the registry with `now` (UTC); writes the snapshot and announces when
// anything changed. Whether anything did.
bool run_reaper_pass(const SessionContext& context, base::time::TimePoint now);

// The decisions of one pass on a snapshot of the records, for the record with `now`.
enum class ReaperAction { None, MarkExited, MarkUnresponsive, Remove };
ReaperAction reaper_decision(const Session& session, bool owned, ProcessMatch process,
                             base::time::TimePoint now);

// The reaper task of the running application.
class SessionReaper {
public:
  // Ends the passes.
  virtual ~SessionReaper() = default;
  // How long after its latest pass the next one was set to come; none before the first pass.
  virtual std::optional<std::chrono::milliseconds> next_pass_in() const = 0;
};

// The start-up step: reconciles at once on the runtime, then calls `after_reconcile` (the
// stale-staging sweep, which must see the re-adopted sessions), then passes every 5 s with
// the program's clock while the returned reaper is kept and the runtime runs.
std::shared_ptr<SessionReaper> run_session_reaper(base::runtime::Runtime& runtime,
                                                  SessionContext context,
                                                  std::function<void()> after_reconcile = {});

} // namespace desktop::session
