// A Houdini version against a package's Houdini requirement, and the sync summary in the log.
#include <gtest/gtest.h>

#include "desktop/packages/houdini_compat.hpp"
#include "desktop/packages/package_config.hpp"
#include "desktop/packages/sync_report.hpp"
#include "fakes/capturing_log.hpp"

namespace desktop::packages {
namespace {

TEST(HoudiniVersionSatisfies, ReadsTheVersionsNumbersAgainstTheFilledBounds) {
  struct Case {
    std::string_view houdini;
    std::string_view requirement;
    bool satisfied;
  };
  const Case cases[] = {
      {"20.5.278", ">=20.5, <21", true},
      {"21.0.440", ">=20.5, <21", false},
      {"21.0", "21", true}, // no operator: a caret on 21.0.0
      {"22.0", "21", false},
      {"21.5", "^21", true}, // the author's caret is kept
      {"20.5.9", "~20.5", true},
      {"20.6", "~20.5", false},
      {"+20.x.5", ">=20.5", true}, // unreadable pieces are skipped: 20.5.0
      {"banana", "", false},       // no number: never satisfied (without a requirement the command
                                   // answers compatible before asking)
      {"banana", ">=1", false},
      {"20.5", " , ,", true},
      {"20.5", ">=20.5.1.2", false}, // not a requirement
  };
  for (const Case& c : cases)
    EXPECT_EQ(houdini_version_satisfies(c.houdini, c.requirement), c.satisfied)
        << c.houdini << " against " << c.requirement;
}

TEST(LogSyncReport, CountsTheOutcomesAndListsEachPackageAtDebug) {
  fakes::CapturingLog log;
  log_sync_report("prepare:p1", {});
  EXPECT_TRUE(log.records().empty());

  const std::vector<SyncedPackage> packages{
      {"acme/a", "1.0.0", SyncedPackage::Fresh{std::string(64, 'f')}},
      {"acme/b", "2.0.0", SyncedPackage::CacheHit{}},
      {"acme/c", "0.1.0", SyncedPackage::PathDependency{"/work/c"}},
      {"acme/d", "3.0.0", SyncedPackage::Fresh{"abc"}},
  };
  log_sync_report("prepare:p1", packages);
  EXPECT_EQ(log.messages(base::log::Level::Info, kZelTarget),
            std::vector<std::string>{
                "[prepare:p1] sync complete: 4 package(s) \u2014 2 fresh, 1 cached, 1 path"});
  EXPECT_EQ(log.messages(base::log::Level::Debug, kZelTarget),
            (std::vector<std::string>{
                "[prepare:p1]   acme/a @ 1.0.0 \u2192 fresh (sha256 ffffffffffff\u2026)",
                "[prepare:p1]   acme/b @ 2.0.0 \u2192 cache hit",
                "[prepare:p1]   acme/c @ 0.1.0 \u2192 path dep at /work/c",
                "[prepare:p1]   acme/d @ 3.0.0 \u2192 fresh (sha256 abc\u2026)",
            }));
}

} // namespace
} // namespace desktop::packages
