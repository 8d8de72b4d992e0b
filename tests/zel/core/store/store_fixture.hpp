// A package store in a fresh folder of the test's own, with log records captured.
#pragma once

#include "fakes/capturing_log.hpp"
#include "fakes/package_folders.hpp"
#include "zel/core/store/storage.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace zel::core {

class StoreTest : public testing::Test {
protected:
  std::filesystem::path root_ =
      std::filesystem::path(testing::TempDir()) /
      ("store_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  StorageManager store_{config::StorageConfig{root_ / ".zel", root_ / ".zel" / "cache",
                                              root_ / ".zel" / "packages",
                                              root_ / ".zel" / "registry"}};
  fakes::CapturingLog log_;

  void SetUp() override {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(store_.packages_dir());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::filesystem::path packages() const { return store_.packages_dir(); }

  // Messages logged at `level` under `target`, in order.
  std::vector<std::string> logged(base::log::Level level, std::string_view target) const {
    std::vector<std::string> out;
    for (const auto& record : log_.records())
      if (record.level == level && record.target == target)
        out.push_back(record.message);
    return out;
  }
};

} // namespace zel::core
