// Isolates a configuration test: a temporary profile folder as HOME (USERPROFILE unset) and a
// temporary current folder, both restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/temp_home.hpp"

namespace zel::config::testing {

class ConfigEnv : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* old = std::getenv("USERPROFILE"))
      old_profile_ = old;
    ::unsetenv("USERPROFILE");
    old_cwd_ = std::filesystem::current_path();
    work_ = home_.path().parent_path() / (home_.path().filename().string() + ".work");
    std::filesystem::remove_all(work_);
    std::filesystem::create_directories(work_);
    std::filesystem::current_path(work_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    if (old_profile_)
      ::setenv("USERPROFILE", old_profile_->c_str(), 1);
    else
      ::unsetenv("USERPROFILE");
    std::error_code ec;
    std::filesystem::remove_all(work_, ec);
  }

  static void write(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path home() const { return home_.path(); }
  std::filesystem::path user_file() const { return home_.path() / ".zel" / "config.toml"; }
  std::filesystem::path project_file() const { return work_ / ".zel" / "config.toml"; }

  fakes::TempHome home_;
  std::filesystem::path work_;
  std::filesystem::path old_cwd_;
  std::optional<std::string> old_profile_;
};

} // namespace zel::config::testing
