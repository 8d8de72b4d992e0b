// The machine's load when a figure is taken: on a machine shared with builds and tests a ratio
// means little without it, so every figure a benchmark prints carries the load beside it.
#pragma once

#include <cstdio>
#include <fmt/format.h>
#include <string>

namespace bench {

// The one-minute load average, as `uptime` shows it first; "?" where the system has none.
inline std::string load_average() {
  double one = 0;
  FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr)
    return "?";
  const bool read = std::fscanf(file, "%lf", &one) == 1;
  std::fclose(file);
  return read ? fmt::format("{:.1f}", one) : "?";
}

// "[load 12.3]", to end a figure's line with.
inline std::string load_note() {
  return fmt::format("[load {}]", load_average());
}

} // namespace bench
