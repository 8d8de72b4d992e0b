#include "base/log/panic.hpp"

#include "base/log/logger.hpp"
#include "fakes/files.hpp"
#include "fakes/test_dirs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace base {
namespace {

using fakes::read_file;

namespace fs = std::filesystem;

// Named after the test, so that the re-executed child of a death test finds the same file.
fs::path log_path() {
  return fakes::test_dir_root(BF_TEST_BINARY_DIR) /
         (std::string("panic-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
          ".log");
}

// Runs in the child of a death test: a logger on `log_path()`, the logging hook chained to
// the default one.
void install_logging() {
  log::LoggerConfig config;
  config.file = log::RotatingFile{log_path()};
  if (!log::install_logger(std::move(config)))
    std::abort();
  set_panic_hook(make_logging_panic_hook("brackenfold_desktop_lib", current_panic_hook()));
  install_terminate_handler();
}

const int kPanicLine = __LINE__ + 2;
[[noreturn]] void panic_on_a_known_line() {
  panic("home directory must be resolvable");
}

class PanicTest : public ::testing::Test {
protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fs::remove(log_path());
  }
  void TearDown() override { fs::remove(log_path()); }
};

TEST_F(PanicTest, LogsTheLocationAndMessageAndExitsWith101) {
  EXPECT_EXIT(
      {
        install_logging();
        panic_on_a_known_line();
      },
      ::testing::ExitedWithCode(101), "PANIC at .*panic_test.cpp:[0-9]+: home directory");
  const std::string logged = read_file(log_path());
  EXPECT_NE(logged.find("[brackenfold_desktop_lib][ERROR] \tPANIC at "), std::string::npos)
      << logged;
  EXPECT_NE(logged.find(
                fmt::format("panic_test.cpp:{}: home directory must be resolvable\n", kPanicLine)),
            std::string::npos)
      << logged;
}

TEST_F(PanicTest, UncaughtExceptionOnAnotherThreadIsAPanic) {
  EXPECT_EXIT(
      {
        install_logging();
        std::thread([] { throw std::runtime_error("worker broke"); }).join();
      },
      ::testing::ExitedWithCode(101), "PANIC at <unknown>:0: worker broke");
  EXPECT_NE(read_file(log_path()).find("\tPANIC at <unknown>:0: worker broke\n"),
            std::string::npos);
}

TEST_F(PanicTest, NonStringPayload) {
  EXPECT_EXIT(
      {
        install_logging();
        std::thread([] { throw 42; }).join();
      },
      ::testing::ExitedWithCode(101), "PANIC at <unknown>:0: <non-string panic payload>");
  EXPECT_NE(read_file(log_path()).find("\tPANIC at <unknown>:0: <non-string panic payload>\n"),
            std::string::npos);
}

TEST_F(PanicTest, WithoutALoggerOnlyThePreviousHookSpeaks) {
  EXPECT_EXIT(
      {
        set_panic_hook(make_logging_panic_hook("brackenfold_desktop_lib", current_panic_hook()));
        panic("early");
      },
      ::testing::ExitedWithCode(101), "PANIC at .*: early");
  EXPECT_FALSE(fs::exists(log_path()));
}

} // namespace
} // namespace base
