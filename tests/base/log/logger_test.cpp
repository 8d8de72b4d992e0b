#include "base/log/logger.hpp"

#include "fakes/files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace base::log {
namespace {

using fakes::read_file;

namespace fs = std::filesystem;
using std::chrono::sys_days;
using namespace std::chrono_literals;

class FixedClock : public base::time::Clock {
public:
  base::time::TimePoint now() const override {
    return sys_days{std::chrono::year{2024} / 5 / 1} + 10h + 20min + 30s + 123ms;
  }
};

class LoggerTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bf-logger-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("TZ", "UTC", 1);
    tzset();
    base::time::set_clock_for_testing(&clock_);
  }
  void TearDown() override {
    uninstall_logger();
    base::time::set_clock_for_testing(nullptr);
    fs::remove_all(dir_);
  }

  FixedClock clock_;
  fs::path dir_;
};

TEST(LevelTableTest, LongestListedPrefixWins) {
  LevelTable table(Level::Info);
  table.set("brackenfold_desktop_lib", Level::Debug).set("zel_core", Level::Debug);
  table.set("zel_core::registry::git", Level::Warn);
  struct Case {
    std::string_view target;
    Level expected;
  } cases[] = {
      {"brackenfold_desktop_lib", Level::Debug},
      {"brackenfold_desktop_lib::db::recovery", Level::Debug},
      {"zel_core::registry", Level::Debug},
      {"zel_core::registry::git", Level::Warn},
      {"zel_core::registry::git::clone", Level::Warn},
      // Only whole module names count: a longer first name is another target.
      {"zel_core_extra", Level::Info},
      // A name followed by "::" matches even when more colons follow.
      {"zel_core:::x", Level::Debug},
      {"zel_core::", Level::Debug},
      {"zel_core:", Level::Info},
      {"brackenfold_desktop_libx::a", Level::Info},
      {"hyper::client", Level::Info},
      {"", Level::Info},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(table.level_for(c.target), c.expected);
  }
  EXPECT_TRUE(table.passes("zel_core::registry", Level::Debug));
  EXPECT_FALSE(table.passes("zel_core::registry", Level::Trace));
  EXPECT_FALSE(table.passes("hyper::client", Level::Debug));
  EXPECT_TRUE(table.passes("hyper::client", Level::Error));
}

TEST_F(LoggerTest, FormatsLocalTimeTargetAndLevel) {
  const Record record{clock_.now(), "brackenfold_desktop_lib::commands::logs", Level::Warn,
                      "Failed to prune"};
  EXPECT_EQ(format_line(record),
            "[2024-05-01][10:20:30][brackenfold_desktop_lib::commands::logs][WARN] Failed to "
            "prune");
  setenv("TZ", "XST-2", 1);
  tzset();
  EXPECT_EQ(format_line(record, "other"),
            "[2024-05-01][12:20:30][brackenfold_desktop_lib::commands::logs][WARN] other");
}

TEST_F(LoggerTest, WritesPassingRecordsThroughTheFormatter) {
  EXPECT_FALSE(has_logger());
  info("t", "dropped before install");
  LoggerConfig config;
  config.levels = LevelTable(Level::Info).set("zel_core", Level::Debug);
  config.file = RotatingFile{dir_ / "app.log"};
  config.formatter = [](const Record& r) { return format_line(r, fmt::format("<{}>", r.message)); };
  ASSERT_TRUE(install_logger(std::move(config)).has_value());
  EXPECT_TRUE(has_logger());
  debug("zel_core::registry", "kept {}", 1);
  debug("other::lib", "not kept");
  error("other::lib", "kept {}", 2);
  uninstall_logger();
  info("t", "dropped after uninstall");
  EXPECT_EQ(read_file(dir_ / "app.log"),
            "[2024-05-01][10:20:30][zel_core::registry][DEBUG] <kept 1>\n"
            "[2024-05-01][10:20:30][other::lib][ERROR] <kept 2>\n");
}

TEST_F(LoggerTest, RotatesAtTheSizeLimitKeepingThreeFiles) {
  LoggerConfig config;
  config.file = RotatingFile{dir_ / "app.log", 200, 3};
  ASSERT_TRUE(install_logger(std::move(config)).has_value());
  for (int i = 0; i < 40; ++i)
    info("t", "record number {:04}", i);
  uninstall_logger();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
    EXPECT_LE(fs::file_size(entry.path()), 200u) << names.back();
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"app.1.log", "app.2.log", "app.3.log", "app.log"}));
  EXPECT_NE(read_file(dir_ / "app.log").find("record number 0039"), std::string::npos);
}

TEST_F(LoggerTest, RecordsFromManyThreadsStayWholeLines) {
  LoggerConfig config;
  config.file = RotatingFile{dir_ / "app.log"};
  ASSERT_TRUE(install_logger(std::move(config)).has_value());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        info("worker", "thread {} record {}", t, i);
    });
  }
  threads.emplace_back([] { flush(); });
  for (auto& thread : threads)
    thread.join();
  uninstall_logger();
  std::istringstream lines(read_file(dir_ / "app.log"));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(line.starts_with("[2024-05-01][10:20:30][worker][INFO] thread ")) << line;
  }
  EXPECT_EQ(count, 800);
}

TEST_F(LoggerTest, FailsWhenTheFileCannotBeOpened) {
  fs::create_directories(dir_ / "taken.log");
  LoggerConfig config;
  config.file = RotatingFile{dir_ / "taken.log"};
  const auto installed = install_logger(std::move(config));
  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().message().find("taken.log"), std::string::npos);
  EXPECT_FALSE(has_logger());
}

} // namespace
} // namespace base::log
