#include "desktop/session/reaper.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/runtime/timer.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/session_changes.hpp"

namespace desktop::session {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::session::reaper";

// Whole seconds from `stamp` to `now`, cut toward zero; none when the stamp does not parse.
std::optional<std::chrono::seconds> age_of(const std::optional<std::string>& stamp,
                                           base::time::TimePoint now) {
  if (!stamp)
    return std::nullopt;
  auto at = base::time::parse_rfc3339(*stamp);
  if (!at)
    return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(now - *at);
}

// A pass meant for the moment a finished record is due comes this much later, so that the wall
// clock, which the timer does not follow, has surely reached that moment.
constexpr std::chrono::milliseconds kDueMargin{50};

// Whether the finished `session` is still held back at `now`, and for how long yet.
std::optional<std::chrono::nanoseconds> finished_hold_left(const Session& session,
                                                           base::time::TimePoint now) {
  if (!is_terminal(session.state) || !session.exit)
    return std::nullopt;
  const auto at = base::time::parse_rfc3339(session.exit->at);
  if (!at || *at > now)
    return std::nullopt;
  const auto due = *at + kFinishedShownFor;
  if (due <= now)
    return std::nullopt;
  return due - now;
}

// The timer loop: a pass every interval while its owner keeps it, and one when a finished
// record is due.
struct ReaperLoop final : SessionReaper, std::enable_shared_from_this<ReaperLoop> {
  ReaperLoop(base::runtime::Runtime& runtime, SessionContext context)
      : timer(runtime), context(std::move(context)) {}

  void pass() {
    const auto now = base::time::clock().now();
    run_reaper_pass(context, now);
    const auto delay = context.registry
                           ? next_reaper_pass_in(context.registry->snapshot_sessions(), now)
                           : std::chrono::milliseconds(kReaperInterval);
    next_delay_ms.store(delay.count());
    timer.start(delay, [weak = weak_from_this()] {
      if (auto self = weak.lock())
        self->pass();
    });
  }

  std::optional<std::chrono::milliseconds> next_pass_in() const override {
    const auto ms = next_delay_ms.load();
    if (ms < 0)
      return std::nullopt;
    return std::chrono::milliseconds(ms);
  }

  base::runtime::Timer timer;
  SessionContext context;
  // The delay the latest pass set; negative before the first.
  std::atomic<std::chrono::milliseconds::rep> next_delay_ms = -1;
};

} // namespace

std::chrono::milliseconds next_reaper_pass_in(const std::vector<Session>& sessions,
                                              base::time::TimePoint now) {
  std::chrono::milliseconds next = kReaperInterval;
  for (const auto& session : sessions) {
    if (const auto left = finished_hold_left(session, now))
      next = std::min(next, std::chrono::ceil<std::chrono::milliseconds>(*left) + kDueMargin);
  }
  return next;
}

std::size_t reconcile_sessions_at_start(const SessionContext& context) {
  if (!context.registry)
    return 0;
  std::vector<Session> stored = load_sessions_snapshot();
  if (stored.empty())
    return 0;
  const ProcessTable table = process_table_for(stored);
  std::vector<Session> kept;
  for (auto& session : stored) {
    if (classify_session_process(session, table) != ProcessMatch::Ours)
      continue;
    session.token.clear();
    session.source = SessionSource::Adopted;
    session.state = SessionState::Unresponsive;
    session.owned = false;
    kept.push_back(std::move(session));
  }
  const std::size_t count = kept.size();
  context.registry->restore_sessions(std::move(kept));
  if (count > 0)
    base::log::info(kTarget, "Session reconcile: re-adopted {} live session(s) from disk", count);
  persist_sessions_snapshot(*context.registry);
  return count;
}

ReaperAction reaper_decision(const Session& session, bool owned, ProcessMatch process,
                             base::time::TimePoint now) {
  // A session whose wait thread still runs is that thread's alone: a change made here from an
  // older copy could overwrite the exit it records meanwhile.
  if (owned)
    return ReaperAction::None;
  const auto heartbeat_age = age_of(session.last_heartbeat, now);
  const bool silent =
      session.state == SessionState::Running && heartbeat_age && *heartbeat_age > kHeartbeatWindow;
  if (is_terminal(session.state)) {
    // An exit time that does not parse, or lies ahead of the clock, holds nothing back.
    const auto since_exit = session.exit ? age_of(session.exit->at, now) : std::nullopt;
    const bool just_ended = since_exit && *since_exit >= std::chrono::seconds::zero() &&
                            *since_exit < kFinishedShownFor;
    return just_ended ? ReaperAction::None : ReaperAction::Remove;
  }
  if (session.pid) {
    switch (process) {
    case ProcessMatch::Absent: return ReaperAction::MarkExited;
    case ProcessMatch::Recycled: return ReaperAction::Remove;
    case ProcessMatch::Ours: return silent ? ReaperAction::MarkUnresponsive : ReaperAction::None;
    }
  }
  const auto age = age_of(session.started_at, now);
  if (session.state == SessionState::Starting && age && *age > kStartupLimit)
    return ReaperAction::Remove;
  return ReaperAction::None;
}

bool run_reaper_pass(const SessionContext& context, base::time::TimePoint now) {
  if (!context.registry)
    return false;
  const SessionRegistry& registry = *context.registry;
  const std::vector<Session> sessions = registry.snapshot_sessions();
  const ProcessTable table = process_table_for(sessions);
  const std::string now_text = base::time::format_rfc3339(now);
  bool changed = false;
  for (const auto& session : sessions) {
    const bool owned = registry.is_session_owned(session.session_id);
    switch (reaper_decision(session, owned, classify_session_process(session, table), now)) {
    case ReaperAction::None: break;
    case ReaperAction::Remove:
      registry.remove_session(session.session_id);
      changed = true;
      break;
    case ReaperAction::MarkExited:
      registry.update_session(session.session_id,
                              [&](Session& record) { record_unobserved_exit(record, now_text); });
      changed = true;
      break;
    case ReaperAction::MarkUnresponsive:
      registry.update_session(session.session_id,
                              [](Session& record) { record.state = SessionState::Unresponsive; });
      changed = true;
      break;
    }
  }
  if (changed) {
    persist_sessions_snapshot(registry);
    context.announce();
  }
  return changed;
}

std::shared_ptr<SessionReaper> run_session_reaper(base::runtime::Runtime& runtime,
                                                  SessionContext context,
                                                  std::function<void()> after_reconcile) {
  auto loop = std::make_shared<ReaperLoop>(runtime, std::move(context));
  // The first tick fires at once, after the reconciliation.
  runtime.post(
      [weak = std::weak_ptr<ReaperLoop>(loop), after_reconcile = std::move(after_reconcile)] {
        auto self = weak.lock();
        if (!self)
          return;
        reconcile_sessions_at_start(self->context);
        if (after_reconcile)
          after_reconcile();
        self->pass();
      });
  return loop;
}

} // namespace desktop::session
