// Confines the calling thread to the first core it may use, for as long as the object lives,
// and gives it back the cores it had: how a test sees what code does on a one-core machine.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>

namespace fakes {

class OneCore {
public:
  OneCore() {
    EXPECT_EQ(sched_getaffinity(0, sizeof all_, &all_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int core = 0; core < CPU_SETSIZE; ++core)
      if (CPU_ISSET(core, &all_)) {
        CPU_SET(core, &one);
        break;
      }
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  }
  ~OneCore() { sched_setaffinity(0, sizeof all_, &all_); }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;

  // The cores the thread had before.
  const cpu_set_t& all() const { return all_; }

private:
  cpu_set_t all_{};
};

} // namespace fakes
