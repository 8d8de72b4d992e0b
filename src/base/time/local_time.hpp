// The user's local time: its offset from UTC at a given moment, local stamps in strftime
// patterns and RFC 3339 texts with the local offset, for names and texts people read.
#pragma once

#include "base/time/rfc3339.hpp"

#include <chrono>
#include <string>

namespace base::time {

// How far local time is ahead of UTC at `at` (daylight saving included).
std::chrono::seconds local_utc_offset(TimePoint at);

// `at` in local time, formatted with a strftime pattern ("%Y%m%d-%H%M%S").
std::string format_local(TimePoint at, const char* pattern);

// "2024-05-01T12:20:30.5+02:00": the local wall time, the fraction of a second in the fewest of
// 0, 3, 6 or 9 digits, then the local offset (never "Z").
std::string format_rfc3339_local(TimePoint at);

} // namespace base::time
