// The start-up reconcile's table: which synced team projects lose their flag when the store no
// longer has a package they name.
#include "desktop/db/cache_reconcile.hpp"

#include "db_fixture.hpp"
#include "desktop/db/sync_cache.hpp"
#include "fakes/capturing_log.hpp"

namespace desktop::db {
namespace {

using testing::DbTest;

class CacheReconcile : public DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    db_ = ready_db();
  }

  // A cached team project with these package ids (a JSON text), marked synced.
  void cache(std::string_view id, std::string_view package_ids, bool synced = true) {
    TeamProject project;
    project.id = std::string(id);
    project.name = std::string(id);
    project.version = 1;
    ASSERT_TRUE(upsert_cache(db_, {project}, "acme"));
    ASSERT_TRUE(db_.execute("UPDATE shared_project_cache SET package_ids = ?2, packages_synced = "
                            "?3, packages_sync_error = 'old' WHERE id = ?1",
                            id, package_ids, synced));
  }
  bool synced(std::string_view id) {
    auto row = db_.query_first("SELECT packages_synced, packages_sync_error FROM "
                               "shared_project_cache WHERE id = ?1",
                               id);
    EXPECT_TRUE(row && *row) << id;
    const bool on = (*row)->raw_int64(0) == 1;
    EXPECT_EQ((*row)->is_null(1), !on) << "the error is cleared with the flag: " << id;
    return on;
  }

  Connection db_;
};

TEST_F(CacheReconcile, PackageIdsLoseTheirVersionAtTheLastAtSign) {
  struct Case {
    std::string_view id;
    std::string_view expected;
  };
  for (const Case& c : {Case{"acme/rig@1.2.0", "acme/rig"}, Case{"rig", "rig"},
                        Case{"rig@2", "rig"}, Case{"@rig", "@rig"}, Case{"rig@", "rig@"},
                        Case{"a@b@c", "a@b"}, Case{"@", "@"}, Case{"", ""}}) {
    EXPECT_EQ(package_id_without_version(c.id), c.expected) << c.id;
  }
}

TEST_F(CacheReconcile, ResetsTheProjectsThatNameAMissingPackage) {
  InstalledPackageSet installed;
  installed.add("acme/rig");
  installed.add("tools/shelf");
  cache("empty", "[]");
  cache("held", R"(["acme/rig@1.0.0","shelf"])");
  cache("slug-alone", R"(["rig@3"])");
  cache("other-creator", R"(["other/rig@1.0.0"])");
  cache("one-missing", R"(["acme/rig","acme/gone"])");
  cache("not-an-array", R"({"ids":["x/gone"]})");
  cache("numbers", "[1, 2]");
  cache("never-synced", R"(["x/gone"])", false);

  fakes::CapturingLog log;
  auto reset = reset_missing_package_sync(db_, installed);
  ASSERT_TRUE(reset) << reset.error().message;
  EXPECT_EQ(*reset, 2u);
  EXPECT_TRUE(synced("empty"));
  EXPECT_TRUE(synced("held"));
  EXPECT_TRUE(synced("slug-alone"));
  EXPECT_FALSE(synced("other-creator")) << "a creator's package is not another's";
  EXPECT_FALSE(synced("one-missing"));
  EXPECT_TRUE(synced("not-an-array"));
  EXPECT_TRUE(synced("numbers"));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "Reconcile: reset packages_synced for 2 team project(s) — CAS "
                                "no longer has their packages");
  EXPECT_EQ(records[0].target, "brackenfold_desktop_lib::db::sync_cache");
}

TEST_F(CacheReconcile, AnEmptyStoreResetsEveryProjectWithAPackage) {
  cache("a", R"(["acme/rig"])");
  cache("b", R"(["x","y"])");
  cache("c", "[]");
  auto reset = reset_missing_package_sync(db_, InstalledPackageSet{});
  ASSERT_TRUE(reset);
  EXPECT_EQ(*reset, 2u);
  EXPECT_TRUE(synced("c"));

  fakes::CapturingLog log;
  reset = reset_missing_package_sync(db_, InstalledPackageSet{});
  ASSERT_TRUE(reset);
  EXPECT_EQ(*reset, 0u);
  EXPECT_TRUE(log.records().empty()) << "no reset, no line";
}

} // namespace
} // namespace desktop::db
