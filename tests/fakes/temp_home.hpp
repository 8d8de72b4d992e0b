// A fresh temporary folder set as HOME for the life of the object; the old HOME comes back
// and the folder is removed afterwards. The folder is named after the running test inside the
// test program's folder (test_dirs.hpp), so the re-executed child of a death test finds the
// same one.
#pragma once

#include <gtest/gtest.h>

#include "fakes/test_dirs.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fakes {

class TempHome {
public:
  TempHome() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = test_dir_root(BF_TEST_BINARY_DIR) / "homes" /
            (info ? std::string(info->test_suite_name()) + "." + info->name() : "x");
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    if (const char* old = std::getenv("HOME"))
      old_ = old;
    ::setenv("HOME", path_.c_str(), 1);
  }
  ~TempHome() {
    if (old_) {
      ::setenv("HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
  std::optional<std::string> old_;
};

} // namespace fakes
