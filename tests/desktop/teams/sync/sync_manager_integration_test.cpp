#include "desktop/teams/sync/sync_manager.hpp"

#include "desktop/teams/team_cloud_fixture.hpp"
#include "fakes/test_time.hpp"
#include "manual_pass_timers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace desktop::teams::sync {
namespace {

using namespace std::chrono_literals;

class SyncLoopTest : public testing::TeamCloudTest {
protected:
  // The events of the loops, in the order they were sent.
  SyncEventSink recording_sink() {
    return SyncEventSink{
        [this](const SharedProjectUpdatedEvent& e) { record(base::codec::write_compact(e)); },
        [this](const PackageSyncProgressEvent& e) { record(base::codec::write_compact(e)); },
    };
  }
  void record(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      out.push_back(r.target);
    return out;
  }
  std::vector<std::string> infos() {
    return lines("brackenfold_desktop_lib::commands::sync", base::log::Level::Info);
  }
  std::vector<std::string> warnings() {
    return lines("brackenfold_desktop_lib::commands::sync", base::log::Level::Warn);
  }
  // An organization with two cached team projects, the cache up to date.
  void acme_in_step() {
    auto& acme = service();
    acme.add_organization({{"name", "Acme"}, {"slug", "acme"}, {"isPersonal", false}});
    acme.add_team("acme", "fx", "Effects");
    acme.add_project("acme", "fx", {{"id", "p1"}, {"name", "Hero"}, {"packageIds", {"a/b"}}});
    acme.add_project("acme", "fx", {{"id", "p2"}, {"name", "Crowd"}, {"packageIds", {"c/d"}}});
    auto pass = run_background_pass(client, "acme", recording_sink());
    ASSERT_TRUE(pass.cached);
    record("--");
    cloud.clear_requests();
  }

  testing::ManualClock clock;
  std::mutex mutex_;
  std::vector<std::string> events_;
  SyncManager manager{std::make_shared<api::ApiClient>(cloud.origin(), sleeper), clock.factory()};
};

constexpr std::string_view kVersions = "/v1/organizations/acme/teams/my-projects/versions";

TEST_F(SyncLoopTest, TheFirstPassComesOneIntervalAfterTheStart) {
  sign_in();
  acme_in_step();
  manager.start("acme", 60, recording_sink());
  EXPECT_TRUE(manager.running());
  clock.advance(59'999ms);
  EXPECT_TRUE(sent().empty());
  clock.advance(1ms);
  EXPECT_EQ(sent(), std::vector<std::string>{std::string(kVersions)});
  clock.advance(60s);
  EXPECT_EQ(sent().size(), 2u);
  EXPECT_EQ(infos().back(), "Background sync started for org 'acme' (interval: 60s)");

  // Intervals below the floor wait 10 s.
  manager.start("acme", 5, recording_sink());
  cloud.clear_requests();
  clock.advance(9'999ms);
  EXPECT_TRUE(sent().empty());
  clock.advance(1ms);
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(infos().back(), "Background sync started for org 'acme' (interval: 10s)");
}

TEST_F(SyncLoopTest, AManualOnlyIntervalEndsTheLoopAndStartsNone) {
  sign_in();
  acme_in_step();
  manager.start("acme", 60, recording_sink());
  clock.advance(30s);
  manager.start("acme", kManualOnlyInterval, recording_sink());
  EXPECT_FALSE(manager.running());
  EXPECT_EQ(clock.pending(), 0u);
  const auto logged = infos();
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(logged[logged.size() - 2], "Background sync cancelled for org 'acme'");
  EXPECT_EQ(logged.back(), "Background sync off for org 'acme' (manual only)");
  clock.advance(24h);
  EXPECT_TRUE(sent().empty()) << "no pass in the background";
  manager.stop(); // nothing left to stop
}

TEST_F(SyncLoopTest, IntervalsAreFloorSecondsAndSaturate) {
  const std::vector<std::pair<std::uint64_t, std::int64_t>> cases{
      {0, 10},
      {9, 10},
      {10, 10},
      {60, 60},
      {86'400, 86'400},
      {kMaxIntervalSeconds + 1, static_cast<std::int64_t>(kMaxIntervalSeconds)},
      {UINT64_MAX, static_cast<std::int64_t>(kMaxIntervalSeconds)}};
  for (const auto& [given, waited] : cases)
    EXPECT_EQ(effective_interval(given).count(), waited) << given;
}

TEST_F(SyncLoopTest, APassWithoutChangesAsksOnlyForTheVersionsAndWritesNothing) {
  sign_in();
  acme_in_step();
  const std::string cached_at = cached("p1")->cached_at;
  manager.start("acme", 60, recording_sink());
  clock.advance(60s);
  EXPECT_EQ(sent(), std::vector<std::string>{std::string(kVersions)});
  EXPECT_EQ(cached("p1")->cached_at, cached_at);
  EXPECT_EQ(events(),
            (std::vector<std::string>{R"({"projectIds":["p1","p2"],"orgSlug":"acme"})", "--"}));
}

TEST_F(SyncLoopTest, ChangesAreCachedAndToldInOrder) {
  sign_in();
  acme_in_step();
  set_packages_synced("p1");
  // Another member changes p1's packages and p2's name; a third project appears.
  service().change_project("p1", {{"packageIds", {"a/b", "e/f@2"}}});
  service().change_project("p2", {{"name", "Crowd v2"}});
  service().add_project("acme", "fx", {{"id", "p3"}, {"name", "New"}});
  manager.start("acme", 60, recording_sink());
  clock.advance(60s);
  EXPECT_EQ(sent(), (std::vector<std::string>{std::string(kVersions),
                                              "/v1/organizations/acme/teams/my-projects"}));
  EXPECT_EQ(
      events(),
      (std::vector<std::string>{
          R"({"projectIds":["p1","p2"],"orgSlug":"acme"})",
          "--",
          R"({"projectIds":["p1","p2","p3"],"orgSlug":"acme"})",
          R"({"projectId":"p1","status":"changed","message":"Packages changed on the server; )"
          R"(prepare or launch to install them"})",
      }));
  EXPECT_EQ(cached("p1")->package_ids, (std::vector<std::string>{"a/b", "e/f@2"}));
  EXPECT_FALSE(cached("p1")->packages_synced) << "nothing was installed";
  EXPECT_EQ(cached("p2")->name, "Crowd v2");
  EXPECT_EQ(cached("p3")->organization_slug, "acme");
  EXPECT_EQ(infos().back(), "Background sync: 3 projects updated for org 'acme'");
}

TEST_F(SyncLoopTest, AStopWhileWaitingEndsTheLoopAtOnce) {
  sign_in();
  acme_in_step();
  manager.stop(); // none running: nothing to do
  manager.start("acme", 60, recording_sink());
  clock.advance(30s);
  manager.stop();
  EXPECT_FALSE(manager.running());
  EXPECT_EQ(infos().back(), "Background sync cancelled for org 'acme'");
  EXPECT_EQ(clock.pending(), 0u);
  clock.advance(10min);
  EXPECT_TRUE(sent().empty());

  manager.start("acme", 60, recording_sink());
  clock.advance(60s);
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(SyncLoopTest, StartingForAnotherOrganizationLeavesOneLoop) {
  sign_in();
  acme_in_step();
  service().add_organization({{"name", "Beta"}, {"slug", "beta"}, {"isPersonal", false}});
  manager.start("acme", 60, recording_sink());
  clock.advance(40s);
  manager.start("beta", 60, recording_sink());
  EXPECT_EQ(clock.pending(), 1u);
  const auto logged = infos();
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(logged[logged.size() - 2], "Background sync cancelled for org 'acme'");
  EXPECT_EQ(logged.back(), "Background sync started for org 'beta' (interval: 60s)");
  clock.advance(59s);
  EXPECT_TRUE(sent().empty()) << "a fresh wait for the new organization";
  clock.advance(1s);
  EXPECT_EQ(sent(), std::vector<std::string>{"/v1/organizations/beta/teams/my-projects/versions"});
}

TEST_F(SyncLoopTest, FailuresAreWarningsAndTheLoopGoesOn) {
  manager.start("acme", 60, recording_sink());
  clock.advance(120s);
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "Background sync: failed to fetch versions: Not authenticated",
                            "Background sync: failed to fetch versions: Not authenticated"}));
  EXPECT_TRUE(manager.running());

  sign_in();
  cloud.answer(std::string(kVersions), 200,
               R"({"versions":[{"id":"p1","version":1,"updatedAt":"x"}]})");
  cloud.answer("/v1/organizations/acme/teams/my-projects", 503, "busy");
  clock.advance(60s);
  EXPECT_TRUE(warnings().back().starts_with("Background sync: failed to fetch projects: "))
      << warnings().back();
  EXPECT_TRUE(events().empty());
}

// The program's end while a stop waits for a pass that a slow service holds: the end does not
// wait for that pass.
TEST_F(SyncLoopTest, TheProgramsEndDoesNotWaitForAStopHeldByAPass) {
  sign_in();
  acme_in_step();
  std::mutex held_mutex;
  std::condition_variable held_changed;
  bool asked = false;
  bool released = false;
  bool answered = false;
  cloud.answer_with(std::string(kVersions), [&](const fakes::LoggedRequest&) {
    std::unique_lock lock(held_mutex);
    asked = true;
    held_changed.notify_all();
    held_changed.wait(lock, [&] { return released; });
    answered = true;
    held_changed.notify_all();
    return fakes::FakeCloud::json(200, R"({"versions":[]})");
  });
  manager.start("acme", 60, recording_sink());
  std::thread pass([&] { clock.advance(60s); });
  {
    std::unique_lock lock(held_mutex);
    ASSERT_TRUE(held_changed.wait_for(lock, fakes::scaled(10s), [&] { return asked; }));
  }
  std::thread stopper([&] { manager.stop(); });
  // A head start for the stop, which then holds the control until the pass ends.
  std::this_thread::sleep_for(100ms);
  const auto before = std::chrono::steady_clock::now();
  manager.shutdown();
  const auto took = std::chrono::steady_clock::now() - before;
  {
    std::unique_lock lock(held_mutex);
    released = true;
    held_changed.notify_all();
    // The service's thread is done with the condition, which lives on this stack, before the
    // test goes on: its answer reaches the pass over a socket, which orders nothing for the
    // race checker.
    held_changed.wait(lock, [&] { return answered; });
  }
  pass.join();
  stopper.join();
  EXPECT_LT(took, 5s);
  EXPECT_FALSE(manager.running());
}

} // namespace
} // namespace desktop::teams::sync
