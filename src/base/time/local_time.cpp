#include "base/time/local_time.hpp"

#include <ctime>

namespace base::time {
namespace {

std::tm local_tm(TimePoint at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::floor<std::chrono::seconds>(at)));
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

} // namespace

std::chrono::seconds local_utc_offset(TimePoint at) {
  return std::chrono::seconds(local_tm(at).tm_gmtoff);
}

std::string format_local(TimePoint at, const char* pattern) {
  const std::tm local = local_tm(at);
  char text[128];
  const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, n);
}

std::string format_rfc3339_local(TimePoint at) {
  return format_rfc3339_at_offset(at, local_utc_offset(at));
}

} // namespace base::time
