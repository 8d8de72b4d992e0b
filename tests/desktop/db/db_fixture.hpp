// A temporary application folder for database tests: HOME points at a fresh folder for the
// length of one test, and a fixed clock can be installed.
#pragma once

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/log/backend.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/migration.hpp"
#include "desktop/db/mod.hpp"

namespace desktop::db::testing {

class FixedClock final : public base::time::Clock {
public:
  explicit FixedClock(base::time::TimePoint at) : at_(at) {}
  base::time::TimePoint now() const override { return at_; }
  void set(base::time::TimePoint at) { at_ = at; }
  void advance(std::chrono::nanoseconds by) { at_ += by; }

private:
  base::time::TimePoint at_;
};

// Keeps every record written while it is installed.
class LogCapture final : public base::log::Backend {
public:
  struct Line {
    std::string target;
    base::log::Level level;
    std::string message;
  };
  static std::shared_ptr<LogCapture> install() {
    auto capture = std::make_shared<LogCapture>();
    base::log::set_backend(capture);
    return capture;
  }
  ~LogCapture() override = default;
  bool enabled(std::string_view, base::log::Level) const override { return true; }
  void write(std::string_view target, base::log::Level level, std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({std::string(target), level, std::string(message)});
  }
  void flush() override {}
  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool has(std::string_view target, base::log::Level level, std::string_view message) const {
    for (const auto& line : lines())
      if (line.target == target && line.level == level && line.message == message)
        return true;
    return false;
  }
  std::string dump() const {
    std::string out;
    for (const auto& line : lines())
      out += line.target + " | " + line.message + "\n";
    return out;
  }

private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

inline base::time::TimePoint at(std::string_view rfc3339) {
  return *base::time::parse_rfc3339(rfc3339);
}

class DbTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            fmt::format("bf-db-{}-{}-{}", ::getpid(), info->test_suite_name(), info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    if (const char* old = std::getenv("HOME"))
      old_home_ = old;
    ::setenv("HOME", root_.c_str(), 1);
    home_ = root_ / ".brackenfold";
  }
  void TearDown() override {
    base::time::set_clock_for_testing(nullptr);
    base::log::set_backend(nullptr);
    if (old_home_)
      ::setenv("HOME", old_home_->c_str(), 1);
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path db_file() const { return home_ / "projects.db"; }

  // A ready database (schema 35) and a connection to it.
  Connection ready_db() {
    auto init = init_db_in(home_);
    EXPECT_TRUE(init.has_value()) << (init ? "" : init.error().error.message);
    auto db = open_db_at(db_file());
    EXPECT_TRUE(db.has_value());
    return std::move(*db);
  }

  std::filesystem::path root_;
  std::string root_str_;
  std::filesystem::path home_;
  std::optional<std::string> old_home_;
};

} // namespace desktop::db::testing
