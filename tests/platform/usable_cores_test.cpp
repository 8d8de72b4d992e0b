#include "platform/usable_cores.hpp"

#include "fakes/one_core.hpp"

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

  unsigned usable = 0, free = 0;
  {
    fakes::OneCore confined;
    usable = usable_cores();
    free = free_cores();
  }
  EXPECT_EQ(usable, 1U);
  EXPECT_EQ(free, 1U);
}

} // namespace
} // namespace platform
