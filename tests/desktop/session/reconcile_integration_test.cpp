// A restart of the application while a Houdini it launched runs on: the new run re-adopts it
// from sessions.json, its staging survives the sweep, and its bridge stays closed to the new
// run, which holds no token for it, until the bridge checks in again with the new run.
#include "desktop/session/bridge_client.hpp"
#include "desktop/session/packages.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/reaper.hpp"
#include "desktop/session/session_actions.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "session_fixture.hpp"

#include <atomic>
#include <fstream>
#include <memory>

namespace session_test {
namespace {

namespace fs = std::filesystem;
using desktop::SessionSource;
using desktop::SessionState;

using Restart = SessionFixture;

TEST_F(Restart, ReAdoptsTheLiveFakeKeepsItsStagingAndGivesItNoToken) {
  serve();
  const auto fake = spawn_fake();
  ASSERT_TRUE(eventually([&] {
    auto record = session(fake.ids.session_id);
    return record && record->state == SessionState::Running;
  }));
  // The file as the last run left it, with a session whose process is long gone.
  auto stored = registry().snapshot_sessions();
  desktop::Session dead = stored[0];
  dead.session_id = "dead-session";
  dead.pid = 999999;
  stored.push_back(dead);
  desktop::session::SessionRegistry last_run;
  last_run.restore_sessions(stored);
  desktop::session::persist_sessions_snapshot(last_run);

  const fs::path staging = home_.path() / ".brackenfold/session-staging";
  fs::create_directories(staging / fake.ids.session_id / "packages");
  fs::create_directories(staging / "dead-session");
  fs::create_directories(staging / "never-a-session");
  std::ofstream(staging / "stray.txt") << "x";
  const fs::path outside = home_.path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "kept") << "x";
  fs::create_directory_symlink(outside, staging / "outside");

  // The new run: a registry of its own, reconciled before the sweep.
  desktop::session::SessionContext next;
  next.registry = desktop::session::SessionRegistry{};
  fakes::CapturingLog log;
  EXPECT_EQ(desktop::session::reconcile_sessions_at_start(next), 1u);
  desktop::session::clear_stale_session_staging(*next.registry);

  const auto infos =
      log.messages(base::log::Level::Info, "brackenfold_desktop_lib::session::reaper");
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], "Session reconcile: re-adopted 1 live session(s) from disk");
  auto adopted = next.registry->get_session(fake.ids.session_id);
  ASSERT_TRUE(adopted);
  EXPECT_EQ(adopted->source, SessionSource::Adopted);
  EXPECT_EQ(adopted->state, SessionState::Unresponsive);
  EXPECT_TRUE(adopted->token.empty());
  EXPECT_EQ(desktop::session::load_sessions_snapshot().size(), 1u) << "rewritten without the dead";

  EXPECT_TRUE(fs::exists(staging / fake.ids.session_id)) << "a live session's staging stays";
  EXPECT_FALSE(fs::exists(staging / "dead-session"));
  EXPECT_FALSE(fs::exists(staging / "never-a-session"));
  EXPECT_FALSE(fs::exists(staging / "stray.txt")) << "a stray file goes too";
  EXPECT_FALSE(fs::exists(fs::symlink_status(staging / "outside"))) << "the link itself goes";
  EXPECT_TRUE(fs::exists(outside / "kept")) << "what a link points at stays";
  EXPECT_TRUE(
      log.messages(base::log::Level::Warn, "brackenfold_desktop_lib::session::packages").empty());

  auto call = desktop::session::bridge_exec_python(*next.registry, fake.ids.session_id, "1");
  ASSERT_FALSE(call.has_value());
  EXPECT_EQ(call.error().message,
            "Session has no capability token — bridge RPC is only available for sessions "
            "Brackenfold spawned (not restored or externally-connected ones)");
}

// The next run of the program while the stand-in runs on: it re-adopts the stand-in from the
// file, and the stand-in's bridge, refused its heartbeat by that run, connects anew.
struct NextRun {
  desktop::session::SessionContext context;
  std::shared_ptr<desktop::session::SessionPipeServer> server;
  std::optional<desktop::Session> fresh;
  std::shared_ptr<std::atomic<int>> announced = std::make_shared<std::atomic<int>>(0);
};

class RestartUnderTheFake : public SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    serve();
    fake_ = spawn_fake({{"FAKE_HOUDINI_HEARTBEAT_MS", "100"}});
    ASSERT_TRUE(eventually([&] {
      auto record = session(fake_.ids.session_id);
      return record && record->state == SessionState::Running;
    }));
    server_->stop();
    desktop::session::persist_sessions_snapshot(registry());
    // The first run ends here: its wait thread, which would otherwise record the stand-in's end
    // and save its own snapshot over the next run's, touches nothing from now on.
    ASSERT_TRUE(desktop::session::end_session_wait_threads(fakes::scaled(5s)));

    next_.context.registry = desktop::session::SessionRegistry{};
    next_.context.announce_change = [counter = next_.announced] { ++*counter; };
    ASSERT_EQ(desktop::session::reconcile_sessions_at_start(next_.context), 1u);
    auto server = desktop::session::SessionPipeServer::start(*runtime_, next_.context, endpoint_,
                                                             "2025-01-02T03:09:00+00:00");
    ASSERT_TRUE(server.has_value()) << server.error().message();
    next_.server = *server;
    ASSERT_TRUE(eventually([&] {
      const auto all = next_.context.registry->snapshot_sessions();
      if (all.size() != 1 || all[0].session_id == fake_.ids.session_id)
        return false;
      next_.fresh = all[0];
      return true;
    })) << "the restored record is replaced by the one the bridge checks in with; its log:\n"
        << fakes::read_file(home_.path() / "houdini.log");
  }
  void TearDown() override {
    if (next_.server)
      next_.server->stop();
    SessionFixture::TearDown();
  }

  Spawned fake_;
  NextRun next_;
};

// The record that replaces the restored one runs, keeps the project and reaches the bridge.
TEST_F(RestartUnderTheFake, TheLiveFakeChecksInAgainWithTheNextRun) {
  const auto& fresh = next_.fresh;
  EXPECT_EQ(fresh->pid, static_cast<std::uint32_t>(fake_.pid));
  EXPECT_EQ(fresh->source, SessionSource::Adopted);
  EXPECT_EQ(fresh->state, SessionState::Running);
  EXPECT_EQ(fresh->project_id, "project-1");
  EXPECT_EQ(fresh->exe_path, fs::canonical(install_.houdini()).string())
      << "the same program as the record it replaces";
  EXPECT_FALSE(fresh->token.empty());

  // The record is listed as the connection is answered; the bridge takes its new token only
  // once it has read that answer.
  auto& registry = *next_.context.registry;
  auto call = desktop::session::bridge_exec_python(registry, fresh->session_id, "6*7");
  EXPECT_TRUE(eventually([&] {
    if (!call)
      call = desktop::session::bridge_exec_python(registry, fresh->session_id, "6*7");
    return call.has_value();
  }));
  ASSERT_TRUE(call.has_value()) << call.error().message;
  EXPECT_EQ(call->result, Json(42));
}

// No wait thread of the next run follows the stand-in, yet a stop the user asks for there ends
// as that stop, recorded, saved and announced by the time the stop answers, as for a Houdini
// the run spawned itself; the reaper then drops it as any ended record.
TEST_F(RestartUnderTheFake, AStopInTheNextRunEndsAsTheStopAtOnce) {
  const std::string id = next_.fresh->session_id;
  const int announced = *next_.announced;
  ASSERT_TRUE(desktop::session::kill_session(next_.context, id));
  auto record = next_.context.registry->get_session(id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, SessionState::Exited);
  ASSERT_TRUE(record->exit);
  EXPECT_EQ(record->exit->kind, "killed");
  EXPECT_FALSE(record->exit->code) << "the code of a process not ours to wait for is unknown";
  EXPECT_GT(*next_.announced, announced);
  const auto saved = desktop::session::load_sessions_snapshot();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].exit->kind, "killed");

  // The reaper keeps the stop as it was recorded, and drops it once it has been shown.
  const auto at = base::time::parse_rfc3339(record->exit->at);
  ASSERT_TRUE(at);
  desktop::session::run_reaper_pass(next_.context, *at + 1s);
  EXPECT_EQ(next_.context.registry->get_session(id)->exit->kind, "killed");
  desktop::session::run_reaper_pass(next_.context, *at + 10s);
  EXPECT_FALSE(next_.context.registry->get_session(id));
}

// A stop whose end the stop did not see in time is recorded by the reaper as the stop too.
TEST_F(RestartUnderTheFake, AStopTheReaperSeesEndedIsTheStop) {
  const std::string id = next_.fresh->session_id;
  // As a stop leaves the record when its process outlives the stop's wait.
  next_.context.registry->update_session(id, [](desktop::Session& s) { s.stop_requested = true; });
  ASSERT_TRUE(platform::kill_process(fake_.pid));
  ASSERT_TRUE(eventually([&] { return !platform::is_alive(fake_.pid); }));
  desktop::session::run_reaper_pass(next_.context, base::time::clock().now());
  auto record = next_.context.registry->get_session(id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, SessionState::Exited);
  EXPECT_EQ(record->exit->kind, "killed");
}

TEST_F(Restart, AnEmptyFileIsLeftAsItIs) {
  const fs::path file = home_.path() / ".brackenfold/sessions.json";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[]";
  const auto before = fs::last_write_time(file);
  EXPECT_EQ(desktop::session::reconcile_sessions_at_start(context_), 0u);
  EXPECT_EQ(fs::last_write_time(file), before);
}

} // namespace
} // namespace session_test
