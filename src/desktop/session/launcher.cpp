#include "desktop/session/launcher.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/log/log.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/session_changes.hpp"
#include "platform/host.hpp"
#include "platform/os_error.hpp"
#include "platform/thread_name.hpp"

namespace desktop::session {
namespace {

// Trivially destructible, so it can still be read while the process exits.
std::atomic<std::size_t> wait_threads_in_flight{0};

// Counts a wait thread out once everything it holds has been let go.
struct WaitThreadCount {
  WaitThreadCount() = default;
  WaitThreadCount(const WaitThreadCount&) = delete;
  WaitThreadCount& operator=(const WaitThreadCount&) = delete;
  ~WaitThreadCount() { wait_threads_in_flight.fetch_sub(1, std::memory_order_release); }
};

// The last steps of the wait threads against the application's end. A thread whose Houdini
// ends after the application has ended touches nothing; one already in its last steps is
// waited for, briefly, before the process exits.
struct LastStepsGate {
  std::mutex mutex;
  std::condition_variable finished;
  // Moves on at each end of the application; a thread compares it with the one it started in.
  std::uint64_t generation = 0;
  std::size_t finishing = 0;
};

LastStepsGate& last_steps_gate() {
  // Never destroyed: a wait thread may reach it while static destruction runs.
  static auto* const gate = new LastStepsGate;
  return *gate;
}

std::uint64_t current_generation() {
  auto& gate = last_steps_gate();
  const std::lock_guard lock(gate.mutex);
  return gate.generation;
}

// A wait thread's last steps: begun only while the application it started in still runs, and
// counted until destroyed, which is after everything the thread holds has been let go.
class LastSteps {
public:
  explicit LastSteps(std::uint64_t generation) : generation_(generation) {}
  LastSteps(const LastSteps&) = delete;
  LastSteps& operator=(const LastSteps&) = delete;
  ~LastSteps() {
    if (!begun_)
      return;
    auto& gate = last_steps_gate();
    {
      const std::lock_guard lock(gate.mutex);
      --gate.finishing;
    }
    gate.finished.notify_all();
  }

  bool begin() {
    auto& gate = last_steps_gate();
    const std::lock_guard lock(gate.mutex);
    if (gate.generation != generation_)
      return false;
    ++gate.finishing;
    begun_ = true;
    return true;
  }

private:
  std::uint64_t generation_;
  bool begun_ = false;
};

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::launcher";

// The access-denied error of a start refused by the job object.
constexpr int kAccessDenied = 5;

// The path the process list will show for the executable: links and ".." resolved.
std::string resolved_exe_path(const std::filesystem::path& exe_path) {
  std::error_code error;
  auto canonical = std::filesystem::canonical(exe_path, error);
  return (error ? exe_path : canonical).string();
}

void record_session_end(const SessionContext& context, const std::string& session_id,
                        std::uint32_t pid,
                        const std::expected<platform::ExitStatus, std::error_code>& outcome) {
  if (!outcome)
    base::log::warn(kTarget, "Session {}: wait() failed: {}", session_id,
                    platform::os_error_text(outcome.error()));
  const std::string at = base::time::now_rfc3339();
  // Without a registry nobody can have asked for a stop.
  SessionState state = classify_exit(outcome, at).first;
  if (context.registry) {
    // Whether the user asked for the end is read with the record it changes, so that a stop
    // asked for just before the process ended still counts.
    context.registry->update_session(session_id, [&](Session& session) {
      auto [classified, exit] = classify_exit(outcome, at, session.stop_requested);
      state = classified;
      record_session_exit(session, classified, std::move(exit));
    });
    context.registry->update_session(session_id, [](Session& session) { session.owned = false; });
    persist_sessions_snapshot(*context.registry);
  }
  if (context.watchers)
    context.watchers->remove_watcher_handle(session_id);
  base::log::info(kTarget, "Session {}: process {} ended ({})", session_id, pid,
                  session_state_log_name(state));
  // The announcement comes last: whoever hears it may take the thread's work as done.
  context.announce();
}

} // namespace

std::vector<std::pair<std::string, std::string>>
session_env_vars(const SessionCredentials& credentials, std::string_view endpoint) {
  return {
      {"BF_SESSION_ENDPOINT", std::string(endpoint)},
      {"BF_SESSION_ID", credentials.session_id},
      {"BF_SESSION_TOKEN", credentials.token},
      {"BF_SESSION_NONCE", credentials.launch_nonce},
  };
}

std::expected<platform::Child, platform::SpawnError>
spawn_with_breakaway_retry(const DetachedSpawnAttempt& attempt, bool breakaway_applies) {
  auto first = attempt(breakaway_applies);
  if (first || !breakaway_applies || first.error().os_error != kAccessDenied)
    return first;
  base::log::warn(kTarget,
                  "Spawn was denied with the job breakaway flag ({}) — this app instance is inside "
                  "a Job object that forbids breakaway (typically an installer auto-start). "
                  "Retrying without it; the session will not outlive the app if that job is "
                  "kill-on-close.",
                  first.error().message());
  return attempt(false);
}

std::expected<platform::Child, platform::SpawnError>
spawn_detached_process(platform::SpawnOptions command) {
  command.new_session = true;
  command.in = platform::Stdio::null();
  // Job objects exist on Windows hosts only; here a process group of its own is all it takes.
  const bool breakaway_applies = platform::host().os == platform::OsFamily::Windows;
  return spawn_with_breakaway_retry([&command](bool) { return platform::spawn(command); },
                                    breakaway_applies);
}

std::pair<SessionState, ExitInfo>
classify_exit(const std::expected<platform::ExitStatus, std::error_code>& outcome, std::string at,
              bool stop_requested) {
  if (!outcome)
    return {SessionState::Crashed, ExitInfo{std::nullopt, "unknown", std::move(at)}};
  if (outcome->code == 0)
    return {SessionState::Exited, ExitInfo{0, "clean", std::move(at)}};
  const auto code = static_cast<std::int32_t>(outcome->code);
  if (stop_requested)
    return {SessionState::Exited, ExitInfo{code, "killed", std::move(at)}};
  return {SessionState::Crashed, ExitInfo{code, "crash", std::move(at)}};
}

void track_spawned_session(const SessionContext& context, const std::string& session_id,
                           std::uint32_t pid, const std::filesystem::path& exe_path,
                           platform::Child child) {
  if (context.registry) {
    const std::string exe = resolved_exe_path(exe_path);
    context.registry->update_session(session_id, [&](Session& session) {
      session.pid = pid;
      session.exe_path = exe;
    });
    context.registry->update_session(session_id, [](Session& session) { session.owned = true; });
  }
  wait_threads_in_flight.fetch_add(1, std::memory_order_relaxed);
  const std::uint64_t generation = current_generation();
  try {
    std::thread([context, session_id, pid, generation, child = std::move(child)]() mutable {
      // Declared first, so they count the thread out only after what is moved in below has
      // been destroyed.
      const WaitThreadCount counted;
      LastSteps last_steps(generation);
      auto own_context = std::move(context);
      auto own_id = std::move(session_id);
      auto own_child = std::move(child);
      platform::set_current_thread_name("bf-session-wait-" + std::to_string(pid));
      const auto outcome = own_child.wait();
      // After the application's end the process is on its way out: the record, the snapshot
      // and the log are left to the reaper of the next start.
      if (!last_steps.begin())
        return;
      record_session_end(own_context, own_id, pid, outcome);
    }).detach();
  } catch (const std::system_error& error) {
    wait_threads_in_flight.fetch_sub(1, std::memory_order_relaxed);
    base::log::warn(kTarget, "Session {}: could not spawn wait thread: {}", session_id,
                    error.what());
    // Without a wait thread the reaper's process check is the only one left to see the end.
    if (context.registry)
      context.registry->update_session(session_id, [](Session& session) { session.owned = false; });
  }
}

std::size_t session_wait_threads_in_flight() {
  return wait_threads_in_flight.load(std::memory_order_acquire);
}

bool end_session_wait_threads(std::chrono::milliseconds bound) {
  auto& gate = last_steps_gate();
  std::unique_lock lock(gate.mutex);
  ++gate.generation;
  return gate.finished.wait_for(lock, bound, [&gate] { return gate.finishing == 0; });
}

} // namespace desktop::session
