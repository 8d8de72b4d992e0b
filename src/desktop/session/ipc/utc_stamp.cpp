#include "desktop/session/ipc/utc_stamp.hpp"

#include <chrono>
#include <cstdint>

namespace desktop::session {
namespace {

// Writes `value` as `width` decimal digits ending just before `end`.
char* put_digits(char* end, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

} // namespace

std::string format_utc_stamp(base::time::TimePoint at) {
  using namespace std::chrono;
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const int year = static_cast<int>(date.year());
  // Years outside four digits are the general formatter's to write.
  if (year < 0 || year > 9999)
    return base::time::format_rfc3339(at);
  const std::uint64_t since_midnight = static_cast<std::uint64_t>((at - day).count());
  const std::uint64_t seconds_of_day = since_midnight / 1'000'000'000;
  std::uint64_t nanos = since_midnight % 1'000'000'000;

  // "YYYY-MM-DDTHH:MM:SS" ".fffffffff" "+00:00"
  char text[19 + 10 + 6];
  put_digits(text + 4, static_cast<std::uint64_t>(year), 4);
  text[4] = '-';
  put_digits(text + 7, unsigned(date.month()), 2);
  text[7] = '-';
  put_digits(text + 10, unsigned(date.day()), 2);
  text[10] = 'T';
  put_digits(text + 13, seconds_of_day / 3600, 2);
  text[13] = ':';
  put_digits(text + 16, seconds_of_day / 60 % 60, 2);
  text[16] = ':';
  put_digits(text + 19, seconds_of_day % 60, 2);
  char* end = text + 19;
  if (nanos != 0) {
    int digits = 9;
    if (nanos % 1'000'000 == 0) {
      nanos /= 1'000'000;
      digits = 3;
    } else if (nanos % 1'000 == 0) {
      nanos /= 1'000;
      digits = 6;
    }
    *end++ = '.';
    end += digits;
    put_digits(end, nanos, digits);
  }
  for (char c : {'+', '0', '0', ':', '0', '0'})
    *end++ = c;
  return std::string(text, end);
}

std::string utc_stamp_now() {
  return format_utc_stamp(base::time::clock().now());
}

} // namespace desktop::session
