#include "base/fs/tmp_sibling_path.hpp"

#include <gtest/gtest.h>

namespace base::fs {
namespace {

TEST(TmpSiblingPathTest, AppendsToTheWholeName) {
  EXPECT_EQ(tmp_sibling_path("/x/config.toml").filename(), "config.toml.tmp");
  EXPECT_EQ(tmp_sibling_path("zel.lock"), std::filesystem::path("zel.lock.tmp"));
}

} // namespace
} // namespace base::fs
