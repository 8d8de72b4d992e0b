#include "base/semver/version.hpp"

#include <gtest/gtest.h>

using base::semver::Version;

TEST(SemverVersion, ParsesOnlyTheStrictForm) {
  const char* valid[] = {"0.49.3", "1.0.0-alpha.1", "1.0.0+build.5", "10.20.30-rc.1+sha.abc"};
  for (const char* text : valid) {
    const auto v = Version::parse(text);
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_EQ(v->to_string(), text);
  }
  const char* invalid[] = {"",         "1.0",    "1.0.0.0", "01.0.0",     "1.0.0-",
                           "1.0.0-01", "1.0.0+", "v1.0.0",  "1.0.0-a..b", "1.x.0"};
  for (const char* text : invalid)
    EXPECT_FALSE(Version::parse(text).has_value()) << text;
  const auto v = Version::parse("0.49.3");
  EXPECT_EQ(std::tuple(v->major, v->minor, v->patch), std::tuple(0u, 49u, 3u));
}

TEST(SemverVersion, OrdersByPrecedence) {
  // Each is lower than the next (the semver.org example chain and numeric fields).
  const char* chain[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                         "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                         "1.0.1",        "1.9.0",         "1.10.0",           "2.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
    EXPECT_LT(*Version::parse(chain[i]), *Version::parse(chain[i + 1])) << chain[i];
  EXPECT_EQ(*Version::parse("1.0.0+a"), *Version::parse("1.0.0+b"));
}
