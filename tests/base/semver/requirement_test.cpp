// Cargo-style version requirements: each operator's range, partial versions, wildcards, the
// pre-release rule, and texts that are no requirement.
#include <gtest/gtest.h>

#include "base/semver/requirement.hpp"

namespace base::semver {
namespace {

bool satisfies(std::string_view requirement, std::string_view version) {
  const auto req = VersionReq::parse(requirement);
  EXPECT_TRUE(req.has_value()) << requirement;
  const auto v = Version::parse(version);
  EXPECT_TRUE(v.has_value()) << version;
  return req && v && req->matches(*v);
}

TEST(VersionReq, EachOperatorAdmitsItsRange) {
  struct Case {
    std::string_view requirement;
    std::string_view inside;
    std::string_view outside;
  };
  const Case cases[] = {
      {"=1.2.3", "1.2.3", "1.2.4"},
      {"=1.2", "1.2.9", "1.3.0"},
      {">1.2.3", "1.2.4", "1.2.3"},
      {">1.2", "1.3.0", "1.2.9"},
      {">=1.2.3", "1.2.3", "1.2.2"},
      {"<1.2.3", "1.2.2", "1.2.3"},
      {"<2", "1.99.99", "2.0.0"},
      {"<=1.2", "1.2.9", "1.3.0"},
      {"~1.2.3", "1.2.9", "1.3.0"},
      {"~1", "1.9.0", "2.0.0"},
      {"^1.2.3", "1.9.0", "2.0.0"},
      {"^0.2.3", "0.2.9", "0.3.0"},
      {"^0.0.3", "0.0.3", "0.0.4"},
      {"1.2.3", "1.2.3", "1.2.2"}, // no operator: a caret
      {"21.0.0", "21.9.9", "22.0.0"},
      {"1.*", "1.7.0", "2.0.0"},
      {">=20.5.0,<21.0.0", "20.5.278", "21.0.440"},
      {" >= 20.5.0 , < 21.0.0 ", "20.9.0", "20.4.0"},
      {"^1.0.0-beta.2", "1.0.0-beta.3", "1.0.0-beta.1"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(satisfies(c.requirement, c.inside)) << c.requirement << " " << c.inside;
    EXPECT_FALSE(satisfies(c.requirement, c.outside)) << c.requirement << " " << c.outside;
  }
  EXPECT_TRUE(satisfies("*", "7.0.0"));
}

TEST(VersionReq, APreReleaseMatchesOnlyAComparatorOfItsOwnVersion) {
  EXPECT_FALSE(satisfies(">=1.0.0", "2.0.0-rc.1"));
  EXPECT_TRUE(satisfies(">=2.0.0-rc.0", "2.0.0-rc.1"));
  EXPECT_FALSE(satisfies(">=1.0.0-rc.0", "2.0.0-rc.1"));
}

TEST(VersionReq, TextsThatAreNoRequirement) {
  for (std::string_view text :
       {"", " ", "1.2.3.4", ">=", "01.2", "1.2.x.3", "a", "1,,2", "1.2.3-", "^21.0.0,"}) {
    EXPECT_FALSE(VersionReq::parse(text).has_value()) << text;
  }
}

TEST(CompareWithBuild, BuildMetadataBreaksTiesAfterPrecedence) {
  const auto v = [](std::string_view text) { return *Version::parse(text); };
  EXPECT_TRUE(compare_with_build(v("1.0.0-beta"), v("1.0.0")) < 0);
  EXPECT_TRUE(compare_with_build(v("1.9.0"), v("1.10.0")) < 0);
  EXPECT_TRUE(compare_with_build(v("1.0.0"), v("1.0.0+1")) < 0);
  EXPECT_TRUE(compare_with_build(v("1.0.0+2"), v("1.0.0+10")) < 0);
  EXPECT_TRUE(compare_with_build(v("1.0.0+9"), v("1.0.0+a")) < 0);
  EXPECT_TRUE(compare_with_build(v("1.0.0+a.1"), v("1.0.0+a.1")) == 0);
}

} // namespace
} // namespace base::semver
