#include "desktop/shell/context_thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <stdexcept>

#include "base/log/panic.hpp"
#include "desktop/shell/logging.hpp"

namespace desktop::shell {
namespace {

TEST(ContextThreadTest, BuildsOnANamedThreadOfItsOwnAndHandsTheContextBack) {
  std::string thread_name;
  webview::Context context = create_context_on_own_thread([&] {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    thread_name = name;
    webview::Context built;
    built.config.product_name = "made there";
    return built;
  });
  EXPECT_EQ(context.config.product_name, "made there");
  EXPECT_EQ(thread_name, "bf-gen-context");
}

// A panic or an exception while the context is built: the panic hook's report, then the
// program's own line, then exit code 101.
TEST(ContextThreadTest, AFailedBuildReportsThePanicThenItsOwnLineAndEndsWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_panic_hook();
        create_context_on_own_thread([]() -> webview::Context { base::panic("bad dev URL"); });
      },
      ::testing::ExitedWithCode(101),
      "PANIC at .*: bad dev URL\nthe generated application context panicked during creation\n");
  EXPECT_EXIT(
      {
        install_panic_hook();
        create_context_on_own_thread(
            []() -> webview::Context { throw std::runtime_error("no assets"); });
      },
      ::testing::ExitedWithCode(101),
      "PANIC at <unknown>:0: no assets\nthe generated application context panicked during "
      "creation\n");
}

TEST(ContextThreadTest, APanicOnTheMainThreadAfterwardsHasNoContextLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_panic_hook();
        create_context_on_own_thread([] { return webview::Context{}; });
        std::fputs("built\n", stderr);
        base::panic("later");
      },
      ::testing::ExitedWithCode(101), "built\nPANIC at .*: later\n$");
}

} // namespace
} // namespace desktop::shell
