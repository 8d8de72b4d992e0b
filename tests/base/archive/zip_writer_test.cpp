// The DOS date and time fields of the zip writer's entries.
#include <gtest/gtest.h>

#include "base/archive/zip_writer.hpp"

namespace base::archive {
namespace {

using namespace std::chrono;

TEST(ZipWriter, DosTimestampsHoldTheCalendarTimeInTwoSecondSteps) {
  struct Case {
    sys_seconds at;
    DosTimestamp expected;
  };
  const Case cases[] = {
      {sys_days(1980y / 1 / 1), {0, 0x0021}},
      {sys_days(2024y / 5 / 1) + 10h + 20min + 31s,
       {(10 << 11) | (20 << 5) | 15, (44 << 9) | (5 << 5) | 1}},
      {sys_days(2107y / 12 / 31) + 23h + 59min + 59s, {0xBF7D, 0xFF9F}},
      {sys_days(1979y / 12 / 31), {}},             // before DOS time: its first day
      {sys_days(2200y / 1 / 1), {0xBF7D, 0xFF9F}}, // after: its last moment
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos_timestamp(c.at), c.expected) << c.at.time_since_epoch().count();
}

} // namespace
} // namespace base::archive
