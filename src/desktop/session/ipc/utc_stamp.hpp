// The time stamp of a heartbeat, written without a formatting library: every running session
// sends one every few seconds, and the general formatter costs more than the rest of the
// heartbeat's own work. The text is byte for byte what `base::time::format_rfc3339` writes.
#pragma once

#include <string>

#include "base/time/rfc3339.hpp"

namespace desktop::session {

// "2024-05-01T10:20:30.123456789+00:00": the fraction in 0, 3, 6 or 9 digits as
// `format_rfc3339` chooses them.
std::string format_utc_stamp(base::time::TimePoint at);

// The stamp of the program's clock now.
std::string utc_stamp_now();

} // namespace desktop::session
