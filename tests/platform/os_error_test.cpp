#include "platform/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(OsErrorTextTest, TheSystemsWordingWithNothingAdded) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(os_error_text(std::error_code(EACCES, std::system_category())), "Permission denied");
  EXPECT_EQ(os_error_text(std::make_error_code(std::errc::is_a_directory)), "Is a directory");
}

} // namespace
} // namespace platform
