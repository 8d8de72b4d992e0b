// A restart of the application while a Houdini it launched runs on: the new run re-adopts it
// from sessions.json, its staging survives the sweep, and its bridge stays closed to the new
// run, which holds no token for it, until the bridge checks in again with the new run.
#include "desktop/session/bridge_client.hpp"
#include "desktop/session/packages.hpp"
#include "desktop/session/persist.hpp"
#include "desktop/session/reaper.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "session_fixture.hpp"

#include <fstream>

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

// The stand-in's bridge, refused its heartbeat by the next run, connects anew: that run replaces
// the record it restored by the fresh one, which runs, keeps the project and reaches the bridge.
TEST_F(Restart, TheLiveFakeChecksInAgainWithTheNextRun) {
  serve();
  const auto fake = spawn_fake({{"FAKE_HOUDINI_HEARTBEAT_MS", "100"}});
  ASSERT_TRUE(eventually([&] {
    auto record = session(fake.ids.session_id);
    return record && record->state == SessionState::Running;
  }));
  server_->stop();
  desktop::session::persist_sessions_snapshot(registry());

  desktop::session::SessionContext next;
  next.registry = desktop::session::SessionRegistry{};
  ASSERT_EQ(desktop::session::reconcile_sessions_at_start(next), 1u);
  auto server = desktop::session::SessionPipeServer::start(*runtime_, next, endpoint_,
                                                           "2025-01-02T03:09:00+00:00");
  ASSERT_TRUE(server.has_value()) << server.error().message();

  std::optional<desktop::Session> fresh;
  ASSERT_TRUE(eventually([&] {
    const auto all = next.registry->snapshot_sessions();
    if (all.size() != 1 || all[0].session_id == fake.ids.session_id)
      return false;
    fresh = all[0];
    return true;
  })) << "the restored record is replaced by the one the bridge checks in with; its log:\n"
      << fakes::read_file(home_.path() / "houdini.log");
  EXPECT_EQ(fresh->pid, static_cast<std::uint32_t>(fake.pid));
  EXPECT_EQ(fresh->source, SessionSource::Adopted);
  EXPECT_EQ(fresh->state, SessionState::Running);
  EXPECT_EQ(fresh->project_id, "project-1");
  EXPECT_FALSE(fresh->token.empty());

  // The record is listed as the connection is answered; the bridge takes its new token only
  // once it has read that answer.
  auto call = desktop::session::bridge_exec_python(*next.registry, fresh->session_id, "6*7");
  EXPECT_TRUE(eventually([&] {
    if (!call)
      call = desktop::session::bridge_exec_python(*next.registry, fresh->session_id, "6*7");
    return call.has_value();
  }));
  ASSERT_TRUE(call.has_value()) << call.error().message;
  EXPECT_EQ(call->result, Json(42));
  (*server)->stop();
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
