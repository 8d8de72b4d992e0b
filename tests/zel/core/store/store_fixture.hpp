// A package store in a fresh folder of the test's own, with log records captured.
#pragma once

#include "fakes/capturing_log.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/test_folder.hpp"
#include "zel/core/store/storage.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace zel::core {

class StoreTest : public testing::Test {
protected:
  fakes::TestFolder folder_{"store_"};
  std::filesystem::path root_ = folder_.path();
  StorageManager store_{config::StorageConfig{root_ / ".zel", root_ / ".zel" / "cache",
                                              root_ / ".zel" / "packages",
                                              root_ / ".zel" / "registry"}};
  fakes::CapturingLog log_;

  void SetUp() override { std::filesystem::create_directories(store_.packages_dir()); }

  std::filesystem::path packages() const { return store_.packages_dir(); }

  std::vector<std::string> logged(base::log::Level level, std::string_view target) const {
    return log_.messages(level, target);
  }
};

} // namespace zel::core
