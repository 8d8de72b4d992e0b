#include "platform/usable_cores.hpp"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace platform {
namespace {

// The threads running or ready to run on the whole machine now, the caller among them: the
// fourth field of /proc/loadavg, "running/total".
unsigned running_threads() {
  FILE* file = std::fopen("/proc/loadavg", "re");
  if (file == nullptr)
    return 1;
  double averages[3] = {};
  unsigned running = 1, total = 0;
  const int read = std::fscanf(file, "%lf %lf %lf %u/%u", &averages[0], &averages[1], &averages[2],
                               &running, &total);
  std::fclose(file);
  return read == 5 ? std::max(running, 1U) : 1U;
}

} // namespace

unsigned usable_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    return static_cast<unsigned>(std::max(CPU_COUNT(&allowed), 1));
  return std::max(std::thread::hardware_concurrency(), 1U);
}

unsigned free_cores() {
  const unsigned usable = usable_cores();
  const unsigned machine = std::max(std::thread::hardware_concurrency(), usable);
  // The other running threads, spread over the machine: this process's cores' share of them.
  const unsigned others = running_threads() - 1;
  const unsigned busy = (others * usable + machine - 1) / machine;
  return usable > busy ? usable - busy : 1U;
}

} // namespace platform
