// The reaper's decisions for one record, and the process check they rest on.
#include "desktop/session/reaper.hpp"

#include <gtest/gtest.h>

namespace desktop::session {
namespace {

using namespace std::chrono_literals;

const base::time::TimePoint kNow = base::time::parse_rfc3339("2030-01-01T00:10:00+00:00").value();

Session record(SessionState state, std::optional<std::uint32_t> pid,
               std::optional<std::string> heartbeat, std::string started) {
  Session session;
  session.state = state;
  session.pid = pid;
  session.last_heartbeat = std::move(heartbeat);
  session.started_at = std::move(started);
  return session;
}

// Records started a minute before now, with or without a heartbeat. (Defaulted arguments here
// made GCC 12 misreport the table's temporaries as uninitialised.)
Session record(SessionState state, std::optional<std::uint32_t> pid, std::string heartbeat) {
  return record(state, pid, std::move(heartbeat), "2030-01-01T00:09:00+00:00");
}

Session record(SessionState state, std::optional<std::uint32_t> pid) {
  return record(state, pid, std::nullopt, "2030-01-01T00:09:00+00:00");
}

// A record whose end its wait thread recorded at `at`.
Session ended(SessionState state, std::string at) {
  Session session = record(state, 1);
  session.exit = ExitInfo{3, "crash", std::move(at)};
  return session;
}

TEST(ReaperDecision, FollowsTheTableOfStatesProcessesAndAges) {
  using A = ReaperAction;
  using P = ProcessMatch;
  struct Case {
    const char* what;
    Session session;
    bool owned;
    P process;
    A expected;
  };
  const Case cases[] = {
      {"finished records go", record(SessionState::Exited, 1), false, P::Ours, A::Remove},
      {"crashed too", record(SessionState::Crashed, std::nullopt), false, P::Absent, A::Remove},
      // The page told of an end must still find it listed when it asks.
      {"ended 2.9 s ago stays", ended(SessionState::Crashed, "2030-01-01T00:09:57.1+00:00"), false,
       P::Absent, A::None},
      {"ended 3 s ago goes", ended(SessionState::Crashed, "2030-01-01T00:09:57+00:00"), false,
       P::Absent, A::Remove},
      {"ended one pass ago goes", ended(SessionState::Exited, "2030-01-01T00:09:55+00:00"), false,
       P::Absent, A::Remove},
      {"an end time that does not parse", ended(SessionState::Crashed, "soon"), false, P::Absent,
       A::Remove},
      {"an end ahead of the clock", ended(SessionState::Crashed, "2030-01-01T01:00:00+00:00"),
       false, P::Absent, A::Remove},
      {"owned and ended: the wait thread's", record(SessionState::Running, 1), true, P::Absent,
       A::None},
      {"owned and silent for 100 s", record(SessionState::Running, 1, "2030-01-01T00:08:20+00:00"),
       true, P::Ours, A::None},
      {"process gone", record(SessionState::Unresponsive, 1), false, P::Absent, A::MarkExited},
      {"pid reused", record(SessionState::Running, 1), false, P::Recycled, A::Remove},
      {"30.9 s of silence", record(SessionState::Running, 1, "2030-01-01T00:09:29.1+00:00"), false,
       P::Ours, A::None},
      {"31 s of silence", record(SessionState::Running, 1, "2030-01-01T00:09:29+00:00"), false,
       P::Ours, A::MarkUnresponsive},
      {"no heartbeat yet", record(SessionState::Running, 1), false, P::Ours, A::None},
      {"a heartbeat that does not parse", record(SessionState::Running, 1, "yesterday"), false,
       P::Ours, A::None},
      {"starting with a live process",
       record(SessionState::Starting, 1, std::nullopt, "2029-01-01T00:00:00+00:00"), false, P::Ours,
       A::None},
      {"starting without pid, 151 s",
       record(SessionState::Starting, std::nullopt, std::nullopt, "2030-01-01T00:07:29+00:00"),
       false, P::Absent, A::Remove},
      {"starting without pid, 150 s",
       record(SessionState::Starting, std::nullopt, std::nullopt, "2030-01-01T00:07:30+00:00"),
       false, P::Absent, A::None},
      {"running without pid",
       record(SessionState::Running, std::nullopt, std::nullopt, "2020-01-01T00:00:00+00:00"),
       false, P::Absent, A::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reaper_decision(c.session, c.owned, c.process, kNow), c.expected) << c.what;
}

// A finished record goes once it has been listed for its few seconds, not a whole interval
// after: the pass after one that held it back comes when it is due.
TEST(ReaperSchedule, PassesAgainWhenAFinishedRecordIsDue) {
  struct Case {
    const char* what;
    std::vector<Session> sessions;
    std::chrono::milliseconds expected;
  };
  const Case cases[] = {
      {"nothing held back", {record(SessionState::Running, 1)}, kReaperInterval},
      {"ended 1 s ago", {ended(SessionState::Exited, "2030-01-01T00:09:59+00:00")}, 2050ms},
      {"the soonest of two",
       {ended(SessionState::Crashed, "2030-01-01T00:09:59+00:00"),
        ended(SessionState::Exited, "2030-01-01T00:09:57.5+00:00")},
       550ms},
      {"ended 3 s ago: this pass removes it",
       {ended(SessionState::Exited, "2030-01-01T00:09:57+00:00")},
       kReaperInterval},
      {"an end time that does not parse", {ended(SessionState::Crashed, "soon")}, kReaperInterval},
      {"an end ahead of the clock",
       {ended(SessionState::Crashed, "2030-01-01T01:00:00+00:00")},
       kReaperInterval},
      {"a live record with an exit",
       {ended(SessionState::Running, "2030-01-01T00:09:59+00:00")},
       kReaperInterval},
  };
  for (const auto& c : cases)
    EXPECT_EQ(next_reaper_pass_in(c.sessions, kNow), c.expected) << c.what;
}

TEST(ProcessCheck, TellsTheSessionsProgramFromAReusedId) {
  const ProcessTable table{
      {10, {"houdini", "/opt/hfs/bin/houdini"}},
      {11, {"bash", "/usr/bin/bash"}},
      {12, {"houdini-bin", std::nullopt}},
      {13, {"python3", "/opt/Houdini/bin/hython"}},
  };
  struct Case {
    std::optional<std::uint32_t> pid;
    std::optional<std::string> exe;
    ProcessMatch expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, ProcessMatch::Absent},
      {99, "/opt/hfs/bin/houdini", ProcessMatch::Absent},
      {10, "/opt/hfs/bin/houdini", ProcessMatch::Ours},
      {10, "/opt/hfs/bin/houdinifx", ProcessMatch::Recycled},
      {12, "/opt/hfs/bin/houdini", ProcessMatch::Recycled},
      {11, std::nullopt, ProcessMatch::Recycled},
      {12, std::nullopt, ProcessMatch::Ours},
      {13, std::nullopt, ProcessMatch::Ours},
  };
  for (const auto& c : cases) {
    Session session;
    session.pid = c.pid;
    session.exe_path = c.exe;
    EXPECT_EQ(classify_session_process(session, table), c.expected)
        << c.pid.value_or(0) << " " << c.exe.value_or("-");
  }
}

} // namespace
} // namespace desktop::session
