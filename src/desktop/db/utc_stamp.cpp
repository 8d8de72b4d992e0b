#include "desktop/db/utc_stamp.hpp"

#include <fmt/core.h>

namespace desktop::db {

std::string format_utc_stamp(base::time::TimePoint at) {
  using namespace std::chrono;
  auto day = floor<days>(at);
  year_month_day ymd{day};
  hh_mm_ss<nanoseconds> tod{at - day};
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", int(ymd.year()), unsigned(ymd.month()),
                     unsigned(ymd.day()), tod.hours().count(), tod.minutes().count(),
                     tod.seconds().count());
}

std::optional<base::time::TimePoint> parse_utc_stamp(std::string_view text) {
  using namespace std::chrono;
  if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z')
    return std::nullopt;
  auto number = [&](size_t pos, size_t count) -> std::optional<int> {
    int out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
      if (text[i] < '0' || text[i] > '9')
        return std::nullopt;
      out = out * 10 + (text[i] - '0');
    }
    return out;
  };
  auto y = number(0, 4), mo = number(4, 2), d = number(6, 2);
  auto h = number(9, 2), mi = number(11, 2), s = number(13, 2);
  if (!y || !mo || !d || !h || !mi || !s)
    return std::nullopt;
  year_month_day ymd{year{*y}, month{unsigned(*mo)}, day{unsigned(*d)}};
  if (!ymd.ok() || *h > 23 || *mi > 59 || *s > 60)
    return std::nullopt;
  return base::time::TimePoint{sys_days{ymd} + hours{*h} + minutes{*mi} + seconds{*s}};
}

} // namespace desktop::db
