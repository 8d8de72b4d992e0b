#include "desktop/shell/logging.hpp"

#include "base/log/panic.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/redaction/redact.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"

#include "platform/process/standard_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace desktop::shell {
namespace {

using fakes::names_in;
using fakes::read_file;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void touch(const fs::path& path, fs::file_time_type when) {
  std::ofstream(path) << "x";
  fs::last_write_time(path, when);
}

class FixedClock : public base::time::Clock {
public:
  base::time::TimePoint now() const override {
    return std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 10h + 20min + 30s;
  }
};

TEST(PruneErrorReportsTest, KeepsTheFiveNewestArchivesAndNothingElseIsTouched) {
  fakes::TempHome home;
  const fs::path dir = home.path() / "error-reports";
  fs::create_directories(dir);
  const auto base_time = fs::file_time_type::clock::now() - 100h;
  // Listed out of time order on purpose; r0 is the oldest.
  for (int i : {3, 0, 5, 1, 4, 2}) {
    touch(dir / ("brackenfold-report-r" + std::to_string(i) + ".zip"), base_time + i * 1h);
  }
  // Not archives under the rule: other or upper-case extensions, a dot file, no extension.
  for (const char* other : {"old.ZIP", "notes.txt", ".zip", "zip", "a.zip.bak"}) {
    touch(dir / other, base_time - 10h);
  }
  prune_error_reports(dir);
  EXPECT_EQ(names_in(dir),
            (std::vector<std::string>{".zip", "a.zip.bak", "brackenfold-report-r1.zip",
                                      "brackenfold-report-r2.zip", "brackenfold-report-r3.zip",
                                      "brackenfold-report-r4.zip", "brackenfold-report-r5.zip",
                                      "notes.txt", "old.ZIP", "zip"}));
  // Five or fewer: nothing goes.
  prune_error_reports(dir);
  EXPECT_EQ(names_in(dir).size(), 10u);
  // A missing folder is skipped quietly.
  prune_error_reports(home.path() / "missing");
}

TEST(PruneErrorReportsTest, SameTimesKeepListingOrder) {
  fakes::TempHome home;
  const fs::path dir = home.path() / "error-reports";
  fs::create_directories(dir);
  const auto when = fs::file_time_type::clock::now() - 1h;
  for (int i = 0; i < 7; ++i)
    touch(dir / (std::to_string(i) + ".zip"), when);
  const auto listed = list_error_reports(dir);
  ASSERT_EQ(listed.size(), 7u);
  prune_error_reports(dir);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < 5; ++i)
    expected.push_back(listed[i].path.filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir), expected);
}

TEST(PruneErrorReportsTest, AFailedDeletionIsAWarningAndTheRestGoOn) {
  fakes::TempHome home;
  const fs::path dir = home.path() / "error-reports";
  fs::create_directories(dir);
  const auto base_time = fs::file_time_type::clock::now() - 100h;
  for (int i = 0; i < 7; ++i)
    touch(dir / ("r" + std::to_string(i) + ".zip"), base_time + i * 1h);
  // The oldest "archive" is a folder: it cannot be unlinked.
  fs::remove(dir / "r0.zip");
  fs::create_directory(dir / "r0.zip");
  fs::last_write_time(dir / "r0.zip", base_time);
  fakes::CapturingLog log;
  prune_error_reports(dir);
  EXPECT_EQ(log.records(), (std::vector<fakes::LogRecord>{
                               {"brackenfold_desktop_lib::commands::logs", base::log::Level::Warn,
                                "Failed to prune old error report " + (dir / "r0.zip").string() +
                                    ": Is a directory"}}));
  EXPECT_FALSE(fs::exists(dir / "r1.zip"));
  EXPECT_TRUE(fs::exists(dir / "r2.zip"));
}

TEST(RotatePreviousLogTest, MovesTheLogAsideReplacingTheOldPrevious) {
  fakes::TempHome home;
  const fs::path dir = home.path();
  rotate_previous_log(dir);
  EXPECT_TRUE(names_in(dir).empty());

  std::ofstream(dir / "brackenfold.log") << "run 2";
  std::ofstream(dir / "brackenfold.previous.log") << "run 1";
  rotate_previous_log(dir);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"brackenfold.previous.log"});
  EXPECT_EQ(read_file(dir / "brackenfold.previous.log"), "run 2");
}

TEST(LogStartupTest, CreatesTheLogsFolderPrunesAndRotates) {
  fakes::TempHome home;
  const fs::path logs = home.path() / ".brackenfold" / "logs";
  EXPECT_EQ(run_log_startup_steps(), logs);
  EXPECT_TRUE(fs::is_directory(logs));
  EXPECT_TRUE(names_in(logs).empty());
  std::ofstream(logs / "brackenfold.log") << "last run";
  run_log_startup_steps();
  EXPECT_EQ(names_in(logs), std::vector<std::string>{"brackenfold.previous.log"});
}

TEST(LogLevelsTest, OwnCodeAndPackageManagerAtDebug) {
  const auto levels = log_levels();
  using base::log::Level;
  EXPECT_TRUE(levels.passes("zel_core::registry", Level::Debug));
  EXPECT_TRUE(levels.passes("brackenfold_desktop_lib::db::recovery", Level::Debug));
  EXPECT_TRUE(levels.passes("zel_package", Level::Debug));
  EXPECT_TRUE(levels.passes("zel_config::load", Level::Debug));
  EXPECT_FALSE(levels.passes("zel_core::registry", Level::Trace));
  EXPECT_FALSE(levels.passes("hyper::client", Level::Debug));
  EXPECT_TRUE(levels.passes("hyper::client", Level::Info));
  EXPECT_TRUE(levels.passes("frontend", Level::Warn));
}

class FileLoggingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    base::time::set_clock_for_testing(&clock_);
  }
  void TearDown() override {
    base::log::uninstall_logger();
    base::time::set_clock_for_testing(nullptr);
  }
  FixedClock clock_;
};

TEST_F(FileLoggingTest, LinesAreFormattedRedactedAndFiltered) {
  fakes::TempHome home;
  const fs::path logs = run_log_startup_steps();
  ASSERT_TRUE(install_file_logging(logs).has_value());
  const std::string& own_home = redaction::redaction_home_text();
  ASSERT_FALSE(own_home.empty());
  base::log::warn("brackenfold_desktop_lib::commands::logs", "opened {}/proj with Bearer abc",
                  own_home);
  base::log::debug("zel_core::registry", "fetched index");
  base::log::debug("hyper::client", "not kept");
  base::log::uninstall_logger();
  EXPECT_EQ(read_file(logs / "brackenfold.log"),
            "[2024-05-01][10:20:30][brackenfold_desktop_lib::commands::logs][WARN] opened "
            "<HOME>/proj with Bearer <REDACTED>\n"
            "[2024-05-01][10:20:30][zel_core::registry][DEBUG] fetched index\n");
}

TEST(StandardStreamsTest, AClosedStandardOutputLosesOnlyItsOwnCopy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fakes::TempHome home;
  const fs::path log = home.path() / ".brackenfold" / "logs" / "brackenfold.log";
  EXPECT_EXIT(
      {
        // Standard output is a pipe nobody reads, as under `brackenfold | true`.
        int fds[2];
        if (::pipe(fds) != 0 || ::dup2(fds[1], STDOUT_FILENO) < 0)
          std::_Exit(3);
        ::close(fds[0]);
        ::close(fds[1]);
        platform::protect_standard_streams();
        if (!install_file_logging(run_log_startup_steps()))
          std::_Exit(4);
        base::log::warn("brackenfold_desktop_lib", "first record");
        base::log::warn("brackenfold_desktop_lib", "second record");
        base::log::uninstall_logger();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string logged = read_file(log);
  EXPECT_NE(logged.find("[WARN] first record\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("[WARN] second record\n"), std::string::npos) << logged;
}

TEST(StandardStreamsTest, AClosedStreamIsNotTakenByTheNextFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::close(STDOUT_FILENO);
        platform::protect_standard_streams();
        int fd = ::open("/dev/null", O_RDONLY);
        std::_Exit(fd > STDERR_FILENO ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PanicHookTest, PanicIsLoggedToTheFileAndStandardErrorWithExitCode101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fakes::TempHome home;
  const fs::path log = home.path() / ".brackenfold" / "logs" / "brackenfold.log";
  EXPECT_EXIT(
      {
        install_panic_hook();
        if (!install_file_logging(run_log_startup_steps()))
          std::abort();
        base::panic("Failed to build HTTP client");
      },
      ::testing::ExitedWithCode(101), "PANIC at .*logging_test.cpp:[0-9]+: Failed to build HTTP");
  const std::string logged = read_file(log);
  EXPECT_NE(logged.find("][brackenfold_desktop_lib][ERROR] \tPANIC at "), std::string::npos)
      << logged;
  EXPECT_NE(logged.find(": Failed to build HTTP client\n"), std::string::npos) << logged;
}

// Leaves the process with no HOME and a user id that the password database does not know.
// Only root can switch ids, so callers skip otherwise.
void lose_home_folder() {
  ::unsetenv("HOME");
  if (::setuid(54'321) != 0)
    std::_Exit(3);
}

TEST(NoHomeFolderTest, FoldersFailAndStartUpPanics) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to run as an unknown user";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        lose_home_folder();
        auto home = environment::app_home_dir();
        auto profiles = environment::profiles_dir();
        const bool ok = !home && home.error().code == ErrorCode::FilesystemError &&
                        home.error().message == "Could not resolve home directory" &&
                        !home.error().status && !profiles &&
                        profiles.error().message == home.error().message;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        lose_home_folder();
        install_panic_hook();
        run_log_startup_steps();
      },
      ::testing::ExitedWithCode(101), "PANIC at .*: home directory must be resolvable");
}

} // namespace
} // namespace desktop::shell
