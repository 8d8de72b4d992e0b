#include "base/time/rfc3339.hpp"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <fmt/core.h>

namespace base::time {

namespace {

class SystemClock final : public Clock {
public:
  TimePoint now() const override {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  }
};

const SystemClock kSystemClock;
std::atomic<const Clock*> installed_clock{nullptr};

// `at` plus `nanos` (below a second), or none when the nanosecond count cannot hold it.
std::optional<TimePoint> time_point_of(std::chrono::sys_seconds at, long long nanos) {
  constexpr long long kNanosPerSecond = 1'000'000'000;
  long long seconds = at.time_since_epoch().count();
  // A second before the epoch is taken one closer to it, so that the range's first second does
  // not overflow in the product before its fraction brings it back.
  if (seconds < 0 && nanos > 0) {
    ++seconds;
    nanos -= kNanosPerSecond;
  }
  long long count = 0;
  if (__builtin_mul_overflow(seconds, kNanosPerSecond, &count) ||
      __builtin_add_overflow(count, nanos, &count))
    return std::nullopt;
  return TimePoint{std::chrono::nanoseconds{count}};
}

bool read_digits(std::string_view text, size_t pos, size_t count, int& out) {
  if (pos + count > text.size())
    return false;
  out = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

} // namespace

namespace {

// Writes `value` as `width` decimal digits ending just before `end`.
void put_digits(char* end, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// "YYYY-MM-DDTHH:MM:SS" and the fraction of a second in 0, 3, 6 or 9 digits. Written digit by
// digit: every session's heartbeat stamps one, and a formatting library costs more than the
// rest of the heartbeat's work. The day and the time of day are split on the count itself: the
// range's first day begins before the first instant the count holds. The range's years, 1677
// to 2262, all have four digits.
std::string format_wall_time(TimePoint at) {
  using namespace std::chrono;
  constexpr long long kNanosPerDay = 86'400'000'000'000;
  const long long count = at.time_since_epoch().count();
  long long day_number = count / kNanosPerDay;
  long long into_day = count % kNanosPerDay;
  if (into_day < 0) {
    into_day += kNanosPerDay;
    --day_number;
  }
  const year_month_day date{sys_days{days{day_number}}};
  const int year = static_cast<int>(date.year());
  const auto since_midnight = static_cast<std::uint64_t>(into_day);
  const std::uint64_t seconds_of_day = since_midnight / 1'000'000'000;
  std::uint64_t nanos = since_midnight % 1'000'000'000;

  char text[19 + 10];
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
  return std::string(text, end);
}

} // namespace

std::string format_rfc3339(TimePoint at, UtcSuffix suffix) {
  std::string out = format_wall_time(at);
  out += suffix == UtcSuffix::Z ? "Z" : "+00:00";
  return out;
}

std::string format_rfc3339_at_offset(TimePoint at, std::chrono::seconds offset) {
  std::string out = format_wall_time(at + offset);
  const long long minutes = offset.count() / 60;
  const long long magnitude = minutes < 0 ? -minutes : minutes;
  out += fmt::format("{}{:02}:{:02}", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return out;
}

std::optional<TimePoint> parse_rfc3339(std::string_view text) {
  using namespace std::chrono;
  int y, mo, d, h, mi, s;
  if (!read_digits(text, 0, 4, y) || text.size() < 19 || text[4] != '-' ||
      !read_digits(text, 5, 2, mo) || text[7] != '-' || !read_digits(text, 8, 2, d) ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !read_digits(text, 11, 2, h) ||
      text[13] != ':' || !read_digits(text, 14, 2, mi) || text[16] != ':' ||
      !read_digits(text, 17, 2, s)) {
    return std::nullopt;
  }
  year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  if (!ymd.ok() || h > 23 || mi > 59 || s > 60)
    return std::nullopt;
  size_t pos = 19;
  long long nanos = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      ++pos;
    size_t digits = pos - start;
    if (digits == 0 || digits > 9)
      return std::nullopt;
    for (size_t i = 0; i < 9; ++i) {
      nanos = nanos * 10 + (i < digits ? text[start + i] - '0' : 0);
    }
  }
  if (pos >= text.size())
    return std::nullopt;
  int offset_minutes = 0;
  if (text[pos] == 'Z' || text[pos] == 'z') {
    ++pos;
  } else if (text[pos] == '+' || text[pos] == '-') {
    int oh, om;
    if (!read_digits(text, pos + 1, 2, oh) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
        !read_digits(text, pos + 4, 2, om) || oh > 23 || om > 59) {
      return std::nullopt;
    }
    offset_minutes = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != text.size())
    return std::nullopt;
  // Whole seconds first, which hold any four-digit year: a time the nanosecond count cannot
  // hold (before 1677-09-21T00:12:43.145224192Z or after 2262-04-11T23:47:16.854775807Z) is
  // not read as another date.
  const sys_seconds utc =
      sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} - minutes{offset_minutes};
  return time_point_of(utc, nanos);
}

const Clock& clock() {
  const Clock* c = installed_clock.load(std::memory_order_acquire);
  return c ? *c : kSystemClock;
}

void set_clock_for_testing(const Clock* c) {
  installed_clock.store(c, std::memory_order_release);
}

std::string now_rfc3339(UtcSuffix suffix) {
  return format_rfc3339(clock().now(), suffix);
}

} // namespace base::time
