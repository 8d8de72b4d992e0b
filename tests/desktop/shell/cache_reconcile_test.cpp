// The start-up reconcile around its database step: an unreadable store changes nothing, and
// a reset reaches the front-end as "zel-cache-reconciled-event" with the count.
#include <gtest/gtest.h>

#include "desktop/bindings/builder.hpp"
#include "desktop/db/recovery.hpp"
#include "desktop/events/typed_events.hpp"
#include "desktop/shell/cache_reconcile.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"

namespace desktop::shell {
namespace {

using namespace std::chrono_literals;

struct Reconcile : ::testing::Test {
  fakes::TempHome home;
  fakes::HeadlessApp app;

  void SetUp() override {
    ASSERT_TRUE(db::init_db_with_recovery());
    const auto bindings = bindings::build_bindings();
    app.on_main([&] {
      events::mount_event_registry(app.handle(), bindings.event_payloads());
      return 0;
    });
    app.listen("main", "zel-cache-reconciled-event");
    auto db = db::open_db();
    ASSERT_TRUE(
        db->execute("INSERT INTO shared_project_cache (id, organization_slug, name, package_ids, "
                    "packages_synced, updated_at, cached_at) VALUES "
                    "('a', 'acme', 'A', '[\"acme/rig@1.0\"]', 1, 'x', 'x'), "
                    "('b', 'acme', 'B', '[\"acme/gone\"]', 1, 'x', 'x'), "
                    "('c', 'acme', 'C', '[\"tools\"]', 1, 'x', 'x')"));
  }
};

TEST_F(Reconcile, TellsTheFrontEndHowManyProjectsWereReset) {
  reconcile_team_cache_with_store(app.handle(), std::vector<std::string>{"acme/rig"});
  ASSERT_TRUE(app.host().wait_for_events("main", 1, fakes::scaled(5s)));
  const auto events = app.host().events("main");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "zel-cache-reconciled-event");
  EXPECT_EQ(events[0].payload_json, R"({"teamProjectsReset":2})");
}

TEST_F(Reconcile, NothingResetSendsNothing) {
  reconcile_team_cache_with_store(app.handle(),
                                  std::vector<std::string>{"acme/rig", "acme/gone", "x/tools"});
  EXPECT_FALSE(app.host().wait_for_events("main", 1, 300ms));
}

TEST_F(Reconcile, AnUnreadableStoreChangesNothing) {
  fakes::CapturingLog log;
  reconcile_team_cache_with_store(app.handle(), std::unexpected(std::string("no store")));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Reconcile: skipped — could not read ZEL CAS: no store");
  EXPECT_EQ(records[0].target, "brackenfold_desktop_lib::setup");
  auto db = db::open_db();
  auto synced =
      db->query_first("SELECT COUNT(*) FROM shared_project_cache WHERE packages_synced = 1");
  EXPECT_EQ((*synced)->raw_int64(0), 3);
}

} // namespace
} // namespace desktop::shell
