#include "base/time/local_time.hpp"
#include "base/time/rfc3339.hpp"

#include <gtest/gtest.h>

namespace {

using base::time::format_rfc3339;
using base::time::format_rfc3339_at_offset;
using base::time::format_rfc3339_local;
using base::time::parse_rfc3339;
using base::time::TimePoint;
using base::time::UtcSuffix;
using namespace std::chrono;

TimePoint at(long long seconds, long long nanos = 0) {
  return TimePoint{std::chrono::seconds{seconds} + nanoseconds{nanos}};
}

TEST(Rfc3339, FractionOnlyWhenNonZeroWithThreeSixOrNineDigits) {
  struct Case {
    long long nanos;
    const char* expected;
  } cases[] = {
      {0, "2024-05-01T10:20:30+00:00"},
      {500'000'000, "2024-05-01T10:20:30.500+00:00"},
      {123'456'000, "2024-05-01T10:20:30.123456+00:00"},
      {1, "2024-05-01T10:20:30.000000001+00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_rfc3339(at(1714558830, c.nanos)), c.expected);
  }
  EXPECT_EQ(format_rfc3339(at(0), UtcSuffix::Z), "1970-01-01T00:00:00Z");
}

TEST(Rfc3339, ParsesOffsetsAndRejectsMalformedText) {
  EXPECT_EQ(parse_rfc3339("2024-05-01T12:20:30+02:00"), at(1714558830));
  EXPECT_EQ(parse_rfc3339("2024-05-01T10:20:30.5Z"), at(1714558830, 500'000'000));
  for (const char* bad : {"", "2024-05-01", "2024-05-01T10:20:30", "2024-13-01T10:20:30Z",
                          "2024-05-01T10:20:30+0200", "2024-05-01T10:20:30Zx"}) {
    EXPECT_FALSE(parse_rfc3339(bad).has_value()) << bad;
  }
}

TEST(Rfc3339, WritesTheWallTimeOfAnOffset) {
  EXPECT_EQ(format_rfc3339_at_offset(at(1714558830), std::chrono::hours(2)),
            "2024-05-01T12:20:30+02:00");
  EXPECT_EQ(format_rfc3339_at_offset(at(1714558830, 500'000'000), std::chrono::minutes(-330)),
            "2024-05-01T04:50:30.500-05:30");
  EXPECT_EQ(format_rfc3339_at_offset(at(1714558830), std::chrono::seconds(0)),
            "2024-05-01T10:20:30+00:00");
  const auto local = format_rfc3339_local(at(1714558830));
  EXPECT_EQ(parse_rfc3339(local), at(1714558830)) << local;
  EXPECT_FALSE(local.ends_with("Z"));
}

TEST(Rfc3339, RoundTripsAndOrdersAsText) {
  auto a = at(1714558830, 1000);
  auto b = at(1714558831);
  EXPECT_EQ(parse_rfc3339(format_rfc3339(a)), a);
  EXPECT_LT(format_rfc3339(a), format_rfc3339(b));
}

} // namespace
