// Starting a Houdini that outlives the application and finds its way back to it, attaching
// the process to its registered session, and watching it until it ends. The launch pipeline
// calls, in this order: `SessionRegistry::register_new_session`, `session_env_vars` on the
// command, `spawn_detached_process` (on failure it removes the session), then
// `track_spawned_session` with the child.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/session/registry.hpp"
#include "desktop/session/session_context.hpp"
#include "platform/process/process.hpp"

namespace desktop::session {

// BF_SESSION_ENDPOINT, BF_SESSION_ID, BF_SESSION_TOKEN and BF_SESSION_NONCE, in this order.
std::vector<std::pair<std::string, std::string>>
session_env_vars(const SessionCredentials& credentials, std::string_view endpoint);

// Starts the prepared command detached: a session and process group of its own, default
// signal dispositions, no descriptor of this process but the three standard ones, and
// standard input on the null device. Output goes where the command says (the launch log).
std::expected<platform::Child, platform::SpawnError>
spawn_detached_process(platform::SpawnOptions command);

// One start, with or without breaking away from the application's job (Windows hosts).
using DetachedSpawnAttempt =
    std::function<std::expected<platform::Child, platform::SpawnError>(bool breakaway)>;

// The start with break-away first; when `breakaway_applies` and that is refused with access
// denied (the application runs in a job that forbids it), one more start without, after a
// warning. Any other first outcome is returned as it is.
std::expected<platform::Child, platform::SpawnError>
spawn_with_breakaway_retry(const DetachedSpawnAttempt& attempt, bool breakaway_applies);

// Attaches the process to its session (its pid and the path of the program really started,
// links resolved as the process list shows it: for a profiled launch, the profiler) and hands
// the child to a wait thread "bf-session-wait-{pid}", which records the exit, writes the
// snapshot, stops the session's watchers and announces the change. When the thread cannot
// start, the session is left to the reaper instead of being owned for ever.
void track_spawned_session(const SessionContext& context, const std::string& session_id,
                           std::uint32_t pid, const std::filesystem::path& exe_path,
                           platform::Child child);

// The wait threads that have been started and have not yet finished all of their work (the
// record, the snapshot, the announcement and the log line). Whoever tears down what those
// threads touch waits for this to reach zero first.
std::size_t session_wait_threads_in_flight();

// The application's end, told to the wait threads before the process exits: a thread whose
// process ends from now on records nothing and leaves, and those already recording an end get
// up to `bound` to finish. Never waits for the processes themselves, which are meant to outlive
// the application. False when some were still recording at the bound.
bool end_session_wait_threads(std::chrono::milliseconds bound);

// The exit record of a wait's outcome: code 0 is "clean" and exited; any other code (a signal
// being its negated number) is "crash" and crashed, unless the user asked the session to stop,
// when it is "killed" and exited; a failed wait is "unknown", crashed.
std::pair<SessionState, ExitInfo>
classify_exit(const std::expected<platform::ExitStatus, std::error_code>& outcome, std::string at,
              bool stop_requested = false);

} // namespace desktop::session
