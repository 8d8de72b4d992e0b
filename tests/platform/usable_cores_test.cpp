#include "platform/usable_cores.hpp"

#include <gtest/gtest.h>

#include <sched.h>

namespace platform {
namespace {

// The cores a process may use are those its affinity names, not all the machine has; a process
// confined to one core has one, and none of it is free for a second thread.
TEST(UsableCores, FollowTheAffinityAndLeaveAtLeastOne) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usable_cores(), static_cast<unsigned>(CPU_COUNT(&all)));
  EXPECT_GE(free_cores(), 1U);
  EXPECT_LE(free_cores(), usable_cores());

  cpu_set_t one;
  CPU_ZERO(&one);
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &all)) {
      CPU_SET(core, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned usable = usable_cores(), free = free_cores();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usable, 1U);
  EXPECT_EQ(free, 1U);
}

} // namespace
} // namespace platform
