// RFC 3339 time stamps in UTC, as written into stored files, database columns and records.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace base::time {

using TimePoint = std::chrono::sys_time<std::chrono::nanoseconds>;

enum class UtcSuffix {
  Offset, // "+00:00"
  Z,      // "Z"
};

// "2024-05-01T10:20:30+00:00"; the fraction of a second appears only when it is not zero,
// with 3, 6 or 9 digits (the fewest that hold it exactly).
std::string format_rfc3339(TimePoint at, UtcSuffix suffix = UtcSuffix::Offset);

// The same wall time shifted by `offset` east of UTC, with that offset written "+HH:MM" or
// "-HH:MM" (a zero offset as "+00:00").
std::string format_rfc3339_at_offset(TimePoint at, std::chrono::seconds offset);

// Reads an RFC 3339 text with any offset ("Z", "z", "+02:00") and an optional fraction of up
// to 9 digits. None when the text is not a valid time stamp.
std::optional<TimePoint> parse_rfc3339(std::string_view text);

// The clock of the program; tests replace it to pin "now".
class Clock {
public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
};

// The process-wide clock: the system clock unless a test installed another.
const Clock& clock();
// Installs a clock (nullptr restores the system clock). For tests.
void set_clock_for_testing(const Clock* clock);

// format_rfc3339(clock().now(), suffix).
std::string now_rfc3339(UtcSuffix suffix = UtcSuffix::Offset);

} // namespace base::time
