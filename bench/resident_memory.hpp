// The process's resident memory, which the figures of memory that must stay flat are made of.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// The process's resident memory in KiB.
inline long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

} // namespace bench
