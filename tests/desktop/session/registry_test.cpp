// The session registry: registrations, the named changes, the pid takeover and adoption.
#include "base/time/rfc3339.hpp"
#include "desktop/session/registry.hpp"
#include "desktop/session/session_changes.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

namespace desktop::session {
namespace {

bool is_uuid_v4(const std::string& text) {
  static const std::regex form(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return std::regex_match(text, form);
}

TEST(SessionRegistry, RegistrationsHaveTheirOwnIdentifiersAndStartInStarting) {
  SessionRegistry registry;
  const auto a = registry.register_new_session("p1", SessionSource::Spawned);
  const auto b = registry.register_new_session(std::nullopt, SessionSource::Adopted);
  const std::set<std::string> all{a.session_id, a.token, a.launch_nonce,
                                  b.session_id, b.token, b.launch_nonce};
  EXPECT_EQ(all.size(), 6u);
  for (const auto& id : all)
    EXPECT_TRUE(is_uuid_v4(id)) << id;
  auto record = registry.get_session(a.session_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, SessionState::Starting);
  EXPECT_EQ(record->project_id, "p1");
  EXPECT_EQ(record->token, a.token);
  EXPECT_FALSE(record->use_dev_overrides);
  EXPECT_TRUE(base::time::parse_rfc3339(record->started_at).has_value());
  EXPECT_NE(record->started_at.find("+00:00"), std::string::npos);
  EXPECT_EQ(registry.snapshot_sessions().size(), 2u);
}

TEST(SessionRegistry, UnknownIdsChangeNothing) {
  SessionRegistry registry;
  EXPECT_TRUE(registry.snapshot_sessions().empty());
  EXPECT_FALSE(
      registry.update_session("nope", [](Session& s) { s.state = SessionState::Running; }));
  EXPECT_FALSE(registry.get_session("nope"));
  EXPECT_FALSE(registry.remove_session("nope"));
  EXPECT_FALSE(registry.is_session_owned("nope"));
  EXPECT_TRUE(registry.snapshot_sessions().empty());
}

TEST(SessionRegistry, TheTokenMatchesExactlyAndAnEmptyOneNever) {
  SessionRegistry registry;
  const auto ids = registry.register_new_session(std::nullopt, SessionSource::Spawned);
  std::string upper = ids.token;
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(registry.check_session_token(ids.session_id, ids.token));
  EXPECT_FALSE(registry.check_session_token(ids.session_id, upper));
  EXPECT_FALSE(registry.check_session_token(ids.session_id, ids.token + " "));
  EXPECT_FALSE(registry.check_session_token("other", ids.token));

  Session restored;
  restored.session_id = "restored";
  restored.launch_nonce = "n";
  registry.restore_sessions({restored});
  EXPECT_FALSE(registry.check_session_token("restored", ""))
      << "a record restored from disk has no token, and the empty one must not reach it";
}

TEST(SessionRegistry, RestoringNeverReplacesARecordOfThisRun) {
  SessionRegistry registry;
  const auto ids = registry.register_new_session("live", SessionSource::Spawned);
  Session stored;
  stored.session_id = ids.session_id;
  stored.project_id = "from disk";
  Session other;
  other.session_id = "other";
  registry.restore_sessions({stored, other});
  registry.restore_sessions({stored, other});
  EXPECT_EQ(registry.snapshot_sessions().size(), 2u);
  EXPECT_EQ(registry.get_session(ids.session_id)->project_id, "live");
}

TEST(SessionRegistry, TakingByPidLeavesTheKeptRecordRecordsWithoutPidAndSpawnedSessions) {
  SessionRegistry registry;
  const auto spawned = registry.register_new_session("p", SessionSource::Spawned);
  const auto adopted = registry.register_new_session("q", SessionSource::Adopted);
  const auto keep = registry.register_new_session("r", SessionSource::Adopted);
  const auto no_pid = registry.register_new_session("s", SessionSource::Adopted);
  for (const auto& id : {spawned.session_id, adopted.session_id, keep.session_id})
    registry.update_session(id, [](Session& s) { s.pid = 77; });

  auto taken = registry.take_sessions_with_pid(77, keep.session_id);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->session_id, adopted.session_id);
  EXPECT_TRUE(registry.get_session(spawned.session_id)) << "a spawned session is never taken";
  EXPECT_TRUE(registry.get_session(keep.session_id));
  EXPECT_TRUE(registry.get_session(no_pid.session_id));
  EXPECT_FALSE(registry.take_sessions_with_pid(77, keep.session_id));
  EXPECT_FALSE(registry.take_sessions_with_pid(78, ""));
}

TEST(SessionRegistry, AnAdoptionReplacesTheSameHoudinisEarlierRecordAndInheritsItsProject) {
  SessionRegistry registry;
  auto first =
      registry.adopt_session({.pid = 500, .port = 9000, .project_id = "proj", .hip_file = {}}, 64);
  ASSERT_TRUE(first);
  // As a record restored after a restart has it: the Houdini started long before it dials in.
  const std::string started = "2026-01-02T03:04:05+00:00";
  registry.update_session(first->session_id, [&](Session& s) {
    s.use_dev_overrides = true;
    s.started_at = started;
  });
  auto again =
      registry.adopt_session({.pid = 500, .port = {}, .project_id = {}, .hip_file = "/a.hip"}, 64);
  ASSERT_TRUE(again);
  EXPECT_FALSE(registry.get_session(first->session_id));
  auto record = registry.get_session(again->session_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->state, SessionState::Running);
  EXPECT_EQ(record->source, SessionSource::Adopted);
  EXPECT_EQ(record->project_id, "proj");
  EXPECT_TRUE(record->use_dev_overrides);
  EXPECT_EQ(record->started_at, started) << "its age counts from its own start";
  EXPECT_EQ(record->hip_file, "/a.hip");
  EXPECT_FALSE(record->port) << "the port is the new call's";
  EXPECT_TRUE(record->last_heartbeat);
}

TEST(SessionRegistry, AdoptionsAtOnceNeverPassTheLimit) {
  SessionRegistry registry;
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] {
      for (int k = 0; k < 10; ++k)
        if (registry.adopt_session({}, 64))
          ++accepted;
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(accepted.load(), 64);
  EXPECT_EQ(registry.snapshot_sessions().size(), 64u);
}

TEST(SessionChanges, ReportsMoveTheStateAsTheBridgeSays) {
  Session session;
  session.pid = 10;
  session.hip_file = "/kept.hip";
  apply_session_register(session, 99, 7001, std::nullopt, "t1");
  EXPECT_EQ(session.pid, 10u) << "the process id is fixed once known";
  EXPECT_EQ(session.port, 7001);
  EXPECT_EQ(session.hip_file, "/kept.hip");
  EXPECT_EQ(session.state, SessionState::Running);
  EXPECT_EQ(session.last_heartbeat, "t1");

  Session fresh;
  apply_session_register(fresh, 99, std::nullopt, "/new.hip", "t1");
  EXPECT_EQ(fresh.pid, 99u);

  for (const auto state :
       {SessionState::Starting, SessionState::BridgeUnavailable, SessionState::Running}) {
    Session s;
    s.state = state;
    touch_session_heartbeat(s, "t2");
    EXPECT_EQ(s.state, state);
    EXPECT_EQ(s.last_heartbeat, "t2");
  }
  Session quiet;
  quiet.state = SessionState::Unresponsive;
  touch_session_heartbeat(quiet, "t3");
  EXPECT_EQ(quiet.state, SessionState::Running);
}

} // namespace
} // namespace desktop::session
