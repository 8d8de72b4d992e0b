// A fake Houdini started through the session layer: it checks in, its bridge is called, its
// end is recorded by the wait thread, and the reaper follows it.
#include "base/time/rfc3339.hpp"
#include "desktop/session/bridge_client.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/reaper.hpp"
#include "desktop/session/session_actions.hpp"
#include "fakes/capturing_log.hpp"
#include "session_fixture.hpp"

#include <algorithm>
#include <csignal>
#include <future>

namespace session_test {
namespace {

namespace fs = std::filesystem;
using desktop::SessionSource;
using desktop::SessionState;

// A clock the test moves by hand, read from any thread.
class HandClock final : public base::time::Clock {
public:
  explicit HandClock(base::time::TimePoint at) : at_(at.time_since_epoch().count()) {}
  base::time::TimePoint now() const override {
    return base::time::TimePoint(std::chrono::nanoseconds(at_.load()));
  }

private:
  std::atomic<std::int64_t> at_;
};

class SpawnedSession : public SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    serve();
  }

  // Waits until the session is running with its port, the bridge's check-in.
  bool running(const std::string& id) {
    return eventually(
        [&] {
          auto record = session(id);
          return record && record->state == SessionState::Running && record->port;
        },
        2s);
  }

  std::optional<desktop::Session> ended(const std::string& id) {
    std::optional<desktop::Session> record;
    eventually([&] {
      record = session(id);
      return record && record->exit && !registry().is_session_owned(id);
    });
    return record;
  }
};

TEST_F(SpawnedSession, ChecksInRunsPythonAndEndsClean) {
  const auto fake = spawn_fake();
  ASSERT_TRUE(running(fake.ids.session_id)) << "running within 2 s with its port";
  auto record = session(fake.ids.session_id);
  EXPECT_EQ(record->pid, static_cast<std::uint32_t>(fake.pid));
  EXPECT_EQ(record->exe_path, fs::canonical(install_.houdini()).string());
  EXPECT_EQ(record->hip_file, "/scenes/shot_010.hipnc");
  EXPECT_TRUE(registry().is_session_owned(fake.ids.session_id));

  auto report = fakes::fake_houdini_report(reports_, fake.pid);
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["env"]["BF_SESSION_ID"], fake.ids.session_id);
  EXPECT_EQ((*report)["env"]["BF_SESSION_NONCE"], fake.ids.launch_nonce);
  EXPECT_EQ((*report)["env"]["BF_SESSION_ENDPOINT"], endpoint_);

  auto printed =
      desktop::session::bridge_exec_python(registry(), fake.ids.session_id, "print(1+1)");
  ASSERT_TRUE(printed.has_value()) << printed.error().message;
  EXPECT_EQ(printed->stdout_text, "2\n");
  auto raised = desktop::session::bridge_exec_python(registry(), fake.ids.session_id,
                                                     "x = 1\nraise ValueError('nope')");
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->error, "ValueError: nope");
  EXPECT_NE(raised->traceback->find("Traceback"), std::string::npos);
  EXPECT_FALSE(raised->result);
  auto value = desktop::session::bridge_call(registry(), fake.ids.session_id, "exec.python",
                                             Json{{"code", "{'a': [1, 2]}"}});
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["result"], Json::parse(R"({"a":[1,2]})"));
  auto unknown = desktop::session::bridge_call(registry(), fake.ids.session_id, "nodes.nope", {});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, desktop::ErrorCode::ValidationError);
  EXPECT_EQ(unknown.error().message, "Method not found: nodes.nope");

  ASSERT_TRUE(desktop::session::bridge_call(registry(), fake.ids.session_id, "fake.exit",
                                            Json{{"code", 0}}));
  auto exited = ended(fake.ids.session_id);
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->state, SessionState::Exited);
  EXPECT_EQ(exited->exit->kind, "clean");
  EXPECT_EQ(exited->exit->code, 0);
  auto gone = desktop::session::bridge_call(registry(), fake.ids.session_id, "admin.ping", {});
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().message,
            "Session has exited; the in-Houdini bridge is no longer reachable");
  // The wait thread records the exit, then writes the file: on a busy machine a look at the file
  // can fall between the two.
  EXPECT_TRUE(eventually([] {
    const auto stored = desktop::session::load_sessions_snapshot();
    return !stored.empty() && stored[0].state == SessionState::Exited;
  })) << "the wait thread wrote the snapshot";
}

TEST_F(SpawnedSession, ACrashIsRecordedWithItsCodeAndTheReaperDropsTheRecord) {
  struct Case {
    std::string exit;
    int code;
  };
  const Case cases[] = {{"code:3", 3}, {"segfault", -SIGSEGV}};
  for (const auto& c : cases) {
    const auto fake = spawn_fake({{"FAKE_HOUDINI_EXIT", c.exit}});
    auto record = ended(fake.ids.session_id);
    ASSERT_TRUE(record) << c.exit;
    EXPECT_EQ(record->state, SessionState::Crashed) << c.exit;
    EXPECT_EQ(record->exit->kind, "crash");
    EXPECT_EQ(record->exit->code, c.code);
  }
  // The reaper, running on its own, drops finished records at the first pass that comes once
  // they have been listed for a moment.
  fakes::CapturingLog log;
  auto reaper = desktop::session::run_session_reaper(*runtime_, context_);
  EXPECT_TRUE(eventually([&] { return registry().snapshot_sessions().empty(); }, 9s))
      << "records gone within about two passes";
}

// The running reaper's next pass after one that held a finished record back is set for when
// that record is due, not a whole interval later; with nothing held back, one interval.
TEST_F(SpawnedSession, TheReaperPassesAgainWhenAHeldBackRecordIsDue) {
  const auto now = base::time::parse_rfc3339("2030-01-01T00:10:00+00:00").value();
  HandClock clock(now);
  base::time::set_clock_for_testing(&clock);
  struct Case {
    const char* what;
    std::vector<desktop::Session> records;
    std::chrono::milliseconds expected;
  };
  desktop::Session ended_1s_ago;
  ended_1s_ago.session_id = "ended";
  ended_1s_ago.state = SessionState::Crashed;
  ended_1s_ago.exit = desktop::ExitInfo{3, "crash", "2030-01-01T00:09:59+00:00"};
  const Case cases[] = {
      // Listed 3 s from its end, plus the margin that puts the wall clock surely past it.
      {"ended 1 s ago", {ended_1s_ago}, 2050ms},
      {"nothing held back", {}, desktop::session::kReaperInterval},
  };
  for (const auto& c : cases) {
    context_.registry = desktop::session::SessionRegistry{};
    registry().restore_sessions(c.records);
    auto reaper = desktop::session::run_session_reaper(*runtime_, context_);
    std::optional<std::chrono::milliseconds> next;
    EXPECT_TRUE(eventually([&] { return (next = reaper->next_pass_in()).has_value(); }))
        << c.what << ": the first pass";
    EXPECT_EQ(next, c.expected) << c.what;
    EXPECT_EQ(registry().snapshot_sessions().size(), c.records.size()) << c.what << ": kept";
  }
  base::time::set_clock_for_testing(nullptr);
}

// A Houdini the user stopped (or restarted) ends as the user asked, not as a crash, though the
// signal that ends it is the same; the log line says so too.
TEST_F(SpawnedSession, AStopTheUserAskedForEndsAsKilledNotCrashed) {
  fakes::CapturingLog log;
  const auto stopped = spawn_fake();
  ASSERT_TRUE(running(stopped.ids.session_id));
  ASSERT_TRUE(desktop::session::kill_session(context_, stopped.ids.session_id));
  auto record = ended(stopped.ids.session_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, SessionState::Exited);
  EXPECT_EQ(record->exit->kind, "killed");
  EXPECT_EQ(record->exit->code, -SIGKILL);
  // The wait thread logs the end after it has written the record.
  const std::string ended_line = "Session " + stopped.ids.session_id + ": process " +
                                 std::to_string(stopped.pid) + " ended (Exited)";
  EXPECT_TRUE(eventually([&] {
    const auto lines =
        log.messages(base::log::Level::Info, "brackenfold_desktop_lib::session::launcher");
    return std::ranges::find(lines, ended_line) != lines.end();
  })) << ended_line;

  const auto restarted = spawn_fake();
  ASSERT_TRUE(running(restarted.ids.session_id));
  registry().update_session(restarted.ids.session_id,
                            [](desktop::Session& s) { s.project_id = "proj"; });
  ASSERT_TRUE(desktop::session::end_session_for_restart(registry(), restarted.ids.session_id, {}));
  record = ended(restarted.ids.session_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, SessionState::Exited);
  EXPECT_EQ(record->exit->kind, "killed");

  // The same signal from elsewhere is still a crash.
  const auto killed = spawn_fake();
  ASSERT_TRUE(running(killed.ids.session_id));
  ASSERT_TRUE(platform::kill_process(killed.pid));
  record = ended(killed.ids.session_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, SessionState::Crashed);
  EXPECT_EQ(record->exit->kind, "crash");
}

// What tears a home down waits for the wait threads to be counted out: by then each has written
// the snapshot, announced the end and logged its line, and touches nothing more.
TEST_F(SpawnedSession, AWaitThreadIsCountedOutOnlyOnceItsWorkIsDone) {
  fakes::CapturingLog log;
  const auto fake = spawn_fake({{"FAKE_HOUDINI_EXIT", "code:3"}});
  ASSERT_TRUE(eventually([&] {
    return desktop::session::session_wait_threads_in_flight() == 0 &&
           !registry().is_session_owned(fake.ids.session_id);
  }));
  const auto stored = desktop::session::load_sessions_snapshot();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].state, SessionState::Crashed);
  EXPECT_GE(announced_->load(), 1);
  const auto lines =
      log.messages(base::log::Level::Info, "brackenfold_desktop_lib::session::launcher");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Session " + fake.ids.session_id + ": process " +
                              std::to_string(fake.pid) + " ended (Crashed)");
}

// Once the application has ended the process is on its way out: a Houdini ending then is left
// to the next start, and its wait thread records, writes, announces and logs nothing.
TEST_F(SpawnedSession, AnEndAfterTheApplicationHasEndedIsLeftAlone) {
  // The wait thread's own announcements; the session server counts its own.
  auto announced = std::make_shared<std::atomic<int>>(0);
  context_.announce_change = [announced] { ++*announced; };
  const auto fake = spawn_fake();
  ASSERT_TRUE(running(fake.ids.session_id));
  fakes::CapturingLog log;
  EXPECT_TRUE(desktop::session::end_session_wait_threads(0ms)) << "no end was being recorded";

  ASSERT_TRUE(platform::kill_process(fake.pid));
  ASSERT_TRUE(eventually([] { return desktop::session::session_wait_threads_in_flight() == 0; }));
  const auto record = session(fake.ids.session_id);
  EXPECT_EQ(record->state, SessionState::Running);
  EXPECT_FALSE(record->exit);
  EXPECT_EQ(announced->load(), 0);
  EXPECT_TRUE(
      log.messages(base::log::Level::Info, "brackenfold_desktop_lib::session::launcher").empty());
}

// The application's end waits, up to its bound, for a wait thread already recording an end.
TEST_F(SpawnedSession, TheApplicationsEndWaitsForAnEndBeingRecorded) {
  auto announcing = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::promise<void>>();
  context_.announce_change = [announcing, released = release->get_future().share()] {
    announcing->store(true);
    released.wait();
  };
  const auto fake = spawn_fake({{"FAKE_HOUDINI_EXIT", "code:3"}});
  ASSERT_TRUE(eventually([&] { return announcing->load(); }));

  EXPECT_FALSE(desktop::session::end_session_wait_threads(50ms)) << "held in its announcement";
  release->set_value();
  EXPECT_TRUE(desktop::session::end_session_wait_threads(fakes::scaled(10s)));
  EXPECT_EQ(session(fake.ids.session_id)->state, SessionState::Crashed);
}

TEST_F(SpawnedSession, BridgeFailuresComeBackWithTheirTexts) {
  struct Case {
    std::string mode;
    desktop::ErrorCode code;
    std::string message;
  };
  const Case cases[] = {
      {"401", desktop::ErrorCode::ValidationError,
       "Bridge rejected the session token (401 unauthorized) — token mismatch"},
      {"500", desktop::ErrorCode::NetworkError, "Bridge HTTP 500: bridge exploded"},
      {"nonjson", desktop::ErrorCode::InternalError, "bridge returned non-JSON (HTTP 200): "},
  };
  for (const auto& c : cases) {
    const auto fake = spawn_fake({{"FAKE_HOUDINI_BRIDGE", c.mode}});
    ASSERT_TRUE(running(fake.ids.session_id)) << c.mode;
    auto result = desktop::session::bridge_exec_python(registry(), fake.ids.session_id, "print(1)");
    ASSERT_FALSE(result.has_value()) << c.mode;
    EXPECT_EQ(result.error().code, c.code) << c.mode;
    EXPECT_EQ(result.error().message.rfind(c.message, 0), 0u) << result.error().message;
  }
  // No bridge at all: checked in without a port.
  const auto off = spawn_fake({{"FAKE_HOUDINI_BRIDGE", "off"}});
  ASSERT_TRUE(eventually([&] {
    auto record = session(off.ids.session_id);
    return record && record->state == SessionState::Running;
  }));
  auto result = desktop::session::bridge_call(registry(), off.ids.session_id, "admin.ping", {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "The in-Houdini bridge has not reported its RPC port yet for this session");
}

TEST_F(SpawnedSession, ASilentSessionIsLeftToItsWaitThread) {
  const auto start = base::time::parse_rfc3339("2030-01-01T00:00:00+00:00").value();
  HandClock clock(start);
  base::time::set_clock_for_testing(&clock);
  const auto fake = spawn_fake({{"FAKE_HOUDINI_HEARTBEAT_MS", "0"}}, std::nullopt);
  ASSERT_TRUE(running(fake.ids.session_id));
  EXPECT_EQ(session(fake.ids.session_id)->last_heartbeat, "2030-01-01T00:00:00+00:00");

  // Owned sessions are the wait thread's until it records the exit, however long the bridge
  // stays silent; only sessions no thread owns are judged by their heartbeats.
  EXPECT_TRUE(registry().is_session_owned(fake.ids.session_id));
  EXPECT_FALSE(desktop::session::run_reaper_pass(context_, start + 100s));
  EXPECT_EQ(session(fake.ids.session_id)->state, SessionState::Running);
  base::time::set_clock_for_testing(nullptr);
}

} // namespace
} // namespace session_test
