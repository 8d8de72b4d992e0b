#include "desktop/houdini/builds.hpp"

#include "base/codec/json.hpp"

#include <gtest/gtest.h>

namespace desktop::houdini {
namespace {

SideFxBuild b(std::string build, std::string release) {
  return {std::move(build), "d", std::move(release), "good"};
}

SideFxBuildsResponse catalogue(std::vector<std::pair<std::string, std::vector<SideFxBuild>>> s) {
  SideFxBuildsResponse out;
  for (auto& [key, builds] : s)
    out.versions[key] = {std::nullopt, std::move(builds)};
  return out;
}

std::string describe(const BuildLookup& lookup) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, BuildFound>)
          return "found " + v.version_key + " " + v.build.build + " " + v.build.release;
        else if constexpr (std::is_same_v<T, SeriesNotListed>)
          return "no series " + v.wanted_key;
        else if constexpr (std::is_same_v<T, BuildNotListed>)
          return "no build " + v.version_key + " " + v.requested_build;
        else
          return "no gold " + v.version_key;
      },
      lookup);
}

TEST(ResolveBuild, Cases) {
  const auto c = catalogue({{"21.0", {b("512", "daily"), b("440", "gold"), b("431", "gold")}},
                            {"21.5", {b("100", "gold")}},
                            {"20.5", {b("410", "gold"), b("415", "daily"), b("410.2", "daily")}},
                            {"20.10", {b("1", "gold")}},
                            {"19.5", {b("9", "daily")}}});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"21.0", "found 21.0 440 gold"},
      {"21", "found 21.0 440 gold"},
      {"21.0.512", "found 21.0 512 daily"},
      {"20.5.410.2", "found 20.5 410.2 daily"},
      {"20.5.415.7", "found 20.5 415 daily"}, // the third part alone
      {"21.0.999", "no build 21.0 999"},
      {"20", "found 20.10 1 gold"}, // byte order: 20.10 before 20.5
      {"19.5", "no gold 19.5"},
      {"22.0", "no series 22.0"},
  };
  for (const auto& [requested, expected] : cases)
    EXPECT_EQ(describe(resolve_build(c, requested)), expected) << requested;
}

TEST(ResolveBuild, ErrorsCarryTheSeriesBuildsInResolverOrder) {
  const auto c = catalogue({{"21.0",
                             {b("512", "daily"), b("x1", "gold"), b("440", "beta"),
                              b("440", "gold"), b("440", "daily"), b("440.5", "gold")}},
                            {"20.5", {}}});
  const auto missing = build_lookup_error(resolve_build(c, "21.0.999"), "21.0.999");
  EXPECT_EQ(missing.code, ErrorCode::HoudiniError);
  EXPECT_EQ(base::codec::write_compact(missing),
            R"({"code":"houdini_error","message":"Houdini 21.0 build 999 is no longer available )"
            R"(from SideFX","details":{"kind":"houdini_build_unavailable",)"
            R"("requestedVersion":"21.0.999","versionKey":"21.0","availableBuilds":[)"
            R"({"build":"512","date":"d","release":"daily","status":"good"},)"
            R"({"build":"440.5","date":"d","release":"gold","status":"good"},)"
            R"({"build":"440","date":"d","release":"gold","status":"good"},)"
            R"({"build":"440","date":"d","release":"daily","status":"good"},)"
            R"({"build":"440","date":"d","release":"beta","status":"good"},)"
            R"({"build":"x1","date":"d","release":"gold","status":"good"}]}})");
  const auto no_gold = build_lookup_error(resolve_build(c, "20.5"), "20.5");
  EXPECT_EQ(no_gold.message,
            "Houdini 20.5 has no production (gold) builds; pick a specific daily build");
  ASSERT_TRUE(no_gold.details.has_value());

  const auto series =
      build_lookup_error(resolve_build(catalogue({{"21.0", {}}, {"20.5", {}}}), "22.0"), "22.0");
  EXPECT_EQ(series.message,
            "SideFX has no builds listed for Houdini 22.0 (available series: 20.5, 21.0)");
  EXPECT_FALSE(series.details.has_value());
  EXPECT_EQ(build_lookup_error(resolve_build(SideFxBuildsResponse{}, "22.0"), "22.0").message,
            "SideFX has no builds listed for Houdini 22.0 (available series: <none>)");
  EXPECT_EQ(build_lookup_error(BuildFound{}, "x").code, ErrorCode::InternalError);
}

TEST(ResolveBuild, MajorMinorOfABuildText) {
  EXPECT_EQ(parse_build_major_minor("440"), (std::pair<std::uint32_t, std::uint32_t>{440, 0}));
  EXPECT_EQ(parse_build_major_minor("+440.12.9"),
            (std::pair<std::uint32_t, std::uint32_t>{440, 12}));
  EXPECT_EQ(parse_build_major_minor("99999999999.x"),
            (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
}

} // namespace
} // namespace desktop::houdini
