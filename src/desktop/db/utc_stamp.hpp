// The compact UTC stamp "%Y%m%dT%H%M%SZ" that names backup files and quarantine folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/time/rfc3339.hpp"

namespace desktop::db {

std::string format_utc_stamp(base::time::TimePoint at);
std::optional<base::time::TimePoint> parse_utc_stamp(std::string_view text);

} // namespace desktop::db
