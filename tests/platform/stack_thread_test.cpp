#include "platform/stack_thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

TEST(StackThread, RunsTheBodyOnALargeNamedStack) {
  std::size_t big = 0;
  std::string name;
  auto r = platform::run_on_stack(8 * 1024 * 1024, "context-builder-thread", [&] {
    volatile char buffer[4 * 1024 * 1024];
    buffer[0] = 1;
    buffer[sizeof(buffer) - 1] = 2;
    big = sizeof(buffer);
    // The body sees its name from its first instruction on.
    char own[16] = {};
    pthread_getname_np(pthread_self(), own, sizeof(own));
    name = own;
  });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(big, 4u * 1024 * 1024);
  EXPECT_EQ(name, "context-builder");
}
