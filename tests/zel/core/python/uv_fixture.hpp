// Shared by the uv, resolution and environment tests: a temporary home (USERPROFILE unset),
// the fake uv served by a loopback release host, its run log and package index, the log
// records, and a fresh managed-Python cache.
#pragma once

#include "fakes/capturing_log.hpp"
#include "fakes/fake_uv.hpp"
#include "fakes/run_program.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "zel/core/python/managed_python.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zel::core::python_test {

using fakes::program_output;

class UvFixture : public ::testing::Test {
protected:
  UvFixture() {
    std::lock_guard lock(managed_python_cache().mutex);
    managed_python_cache().installed.clear();
  }

  std::filesystem::path zel_home() const { return home_.path() / ".zel"; }
  std::filesystem::path uv_path() const { return zel_home() / "tools" / "uv"; }

  bool logged(std::string_view message) const {
    const auto records = log_.records();
    return std::any_of(records.begin(), records.end(),
                       [&](const fakes::LogRecord& r) { return r.message == message; });
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& record : log_.records())
      out.push_back(record.message);
    return out;
  }

  fakes::TempHome home_;
  fakes::ScopedEnv no_profile_{"USERPROFILE", std::nullopt};
  fakes::ScopedEnv no_failures_{"FAKE_UV_FAIL", std::nullopt};
  fakes::ScopedEnv no_skips_{"FAKE_UV_SKIP", std::nullopt};
  fakes::FakeUvRelease release_;
  fakes::FakeUvScript uv_{home_.path() / "fake-uv",
                          {{"numpy", {"1.24.0", "1.26.4"}},
                           {"requests", {"2.31.0"}},
                           {"typing-extensions", {"4.9.0"}}}};
  fakes::CapturingLog log_;
};

} // namespace zel::core::python_test
