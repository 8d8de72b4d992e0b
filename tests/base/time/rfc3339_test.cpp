#include "base/time/local_time.hpp"
#include "base/time/rfc3339.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// The formatter writes its digits by hand; a reference written with printf's widths says what
// the text must be.
std::string reference_text(TimePoint at) {
  const auto day = floor<days>(at);
  const year_month_day ymd{day};
  const hh_mm_ss<nanoseconds> tod{at - day};
  char text[64];
  int n = std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld", int(ymd.year()),
      unsigned(ymd.month()), unsigned(ymd.day()), static_cast<long long>(tod.hours().count()),
      static_cast<long long>(tod.minutes().count()), static_cast<long long>(tod.seconds().count()));
  const long long nanos = tod.subseconds().count();
  if (nanos != 0 && nanos % 1'000'000 == 0)
    n += std::snprintf(text + n, sizeof text - n, ".%03lld", nanos / 1'000'000);
  else if (nanos != 0 && nanos % 1'000 == 0)
    n += std::snprintf(text + n, sizeof text - n, ".%06lld", nanos / 1'000);
  else if (nanos != 0)
    n += std::snprintf(text + n, sizeof text - n, ".%09lld", nanos);
  return std::string(text, n) + "+00:00";
}

TEST(Rfc3339, DigitsWrittenByHandMatchTheReferenceTextAcrossTheCalendar) {
  std::vector<TimePoint> points;
  for (const char* text :
       {"2024-02-29T23:59:59+00:00", "2024-02-29T23:59:59.123+00:00",
        "2024-02-29T23:59:59.123456+00:00", "2024-02-29T23:59:59.123456789+00:00",
        "2024-03-01T00:00:00.000000001+00:00", "1970-01-01T00:00:00+00:00",
        "1969-12-31T23:59:59.5+00:00", "1677-09-22T00:00:00+00:00",
        "2262-04-11T23:47:16.854775807+00:00", "2000-01-01T12:00:00.010+00:00"})
    points.push_back(*parse_rfc3339(text));
  std::mt19937_64 random(59);
  std::uniform_int_distribution<long long> spread(0, 4'102'444'800LL * 1'000'000'000LL);
  for (int i = 0; i < 5000; ++i) {
    const long long at = spread(random);
    // Whole seconds, milliseconds and microseconds as often as nanoseconds.
    const long long unit[] = {1'000'000'000, 1'000'000, 1'000, 1};
    points.push_back(TimePoint(nanoseconds(at - at % unit[i % 4])));
  }
  for (const TimePoint at : points)
    ASSERT_EQ(format_rfc3339(at), reference_text(at)) << at.time_since_epoch().count();
}

// The type counts nanoseconds in 64 bits, from 1677-09-21T00:12:43.145224192Z to
// 2262-04-11T23:47:16.854775807Z: a time stamp outside is refused, never read as another date.
TEST(Rfc3339, OnlyTimesTheTypeHoldsAreRead) {
  struct Case {
    const char* text;
    std::optional<TimePoint> read;
  } cases[] = {
      {"1677-09-21T00:12:43.145224192Z", TimePoint::min()},
      {"2262-04-11T23:47:16.854775807Z", TimePoint::max()},
      {"1677-09-21T00:12:43.145224191Z", std::nullopt},
      {"2262-04-11T23:47:16.854775808Z", std::nullopt},
      {"1677-09-21T00:12:43Z", std::nullopt},
      {"2262-04-11T23:47:17Z", std::nullopt},
      // The offset decides on which side of a bound the time falls.
      {"1677-09-21T00:11:43.145224192-00:01", TimePoint::min()},
      {"1677-09-21T00:13:43.145224192+00:01", TimePoint::min()},
      {"1677-09-21T00:12:43.145224192+00:01", std::nullopt},
      {"2262-04-12T01:47:16.854775807+02:00", TimePoint::max()},
      {"2262-04-11T23:47:16.854775807-00:01", std::nullopt},
      // Which the count once wrapped round to other dates.
      {"0001-01-01T00:00:00Z", std::nullopt},
      {"9999-12-31T23:59:59.999999999Z", std::nullopt},
      {"1600-01-01T00:00:00+00:00", std::nullopt},
      {"1678-01-01T00:00:00Z", TimePoint{seconds{-9214560000}}},
      {"2262-01-01T00:00:00Z", TimePoint{seconds{9214646400}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_rfc3339(c.text), c.read) << c.text;
  }
  // The bounds are written back as they were read.
  EXPECT_EQ(format_rfc3339(TimePoint::min(), UtcSuffix::Z), "1677-09-21T00:12:43.145224192Z");
  EXPECT_EQ(format_rfc3339(TimePoint::max(), UtcSuffix::Z), "2262-04-11T23:47:16.854775807Z");
}

} // namespace
