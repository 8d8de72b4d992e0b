// The SideFX build catalogue: required texts, the optional Python version, the versions map.
#include <gtest/gtest.h>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "desktop/records/houdini_installation.hpp"
#include "desktop/records/sidefx_build.hpp"

namespace desktop {
namespace {

using base::codec::read_json;
using base::codec::write_compact;

TEST(SideFxBuildJson, ReadsAndWritesTheCatalogue) {
  auto r = read_json<SideFxBuildsResponse>(
      R"({"versions":{"20.5":{"pythonVersion":null,"builds":[]},)"
      R"("20.5":{"builds":[{"build":"278","date":"2024-01-02","release":"gold",)"
      R"("status":"ok","extra":1}]}},"platform":"win64","cachedAt":"t"})");
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->versions.size(), 1u);
  const auto& group = r->versions.at("20.5"); // the later group wins
  EXPECT_FALSE(group.python_version);
  ASSERT_EQ(group.builds.size(), 1u);
  EXPECT_EQ(write_compact(*r),
            R"({"versions":{"20.5":{"pythonVersion":null,"builds":[{"build":"278",)"
            R"("date":"2024-01-02","release":"gold","status":"ok"}]}},"platform":"win64",)"
            R"("cachedAt":"t"})");
}

TEST(SideFxBuildJson, Errors) {
  EXPECT_EQ(
      read_json<SideFxBuild>(R"({"build":"1","date":"d","release":"gold"})").error().message(),
      "missing field `status` at line 1 column 41");
  EXPECT_EQ(read_json<SideFxBuild>(R"({"build":278,"date":"d","release":"r","status":"s"})")
                .error()
                .message(),
            "invalid type: integer `278`, expected a string at line 1 column 12");
  EXPECT_EQ(read_json<SideFxBuild>(R"(["1","d","r"])").error().message(),
            "invalid length 3, expected struct SideFxBuild with 4 elements at line 1 column 13");
  EXPECT_EQ(read_json<SideFxVersionGroup>(R"({"pythonVersion":"3.11"})").error().message(),
            "missing field `builds` at line 1 column 24");
}

TEST(HoudiniInstallationJson, CompactAndSortedValue) {
  HoudiniInstallation linux{"20.5.278", "/opt/hfs20.5", "278", Platform::Linux, true, false, {}};
  EXPECT_EQ(write_compact(linux),
            R"({"version":"20.5.278","path":"/opt/hfs20.5","buildNumber":"278","platform":)"
            R"("linux","isValid":true,"managed":false,"symbolsPresent":null})");
  HoudiniInstallation windows{"20.5.278", "C:\\H", "278", Platform::Windows, true, true, false};
  EXPECT_EQ(base::codec::dump_compact(base::codec::to_value(windows)),
            R"({"buildNumber":"278","isValid":true,"managed":true,"path":"C:\\H",)"
            R"("platform":"windows","symbolsPresent":false,"version":"20.5.278"})");
}

} // namespace
} // namespace desktop
