#include "desktop/api/path_segment.hpp"

#include <gtest/gtest.h>

namespace desktop::api {
namespace {

TEST(PathSegmentTest, OneEncodedSegmentOrARefusal) {
  const std::vector<std::pair<std::string, std::string>> encoded{
      {"acme", "acme"},
      {"acme-studio_2.x~", "acme-studio_2.x~"},
      {"acme corp", "acme%20corp"},
      {"r&d", "r%26d"},
      {"a/b", "a%2Fb"},
      {"a?b#c", "a%3Fb%23c"},
      {"...", "%2E%2E%2E"},
      {"%2F", "%252F"},
      {"é", "%C3%A9"},
  };
  for (const auto& [value, segment] : encoded)
    EXPECT_EQ(path_segment(value, "Team slug").value(), segment) << value;
  const std::vector<std::pair<std::string, std::string>> refused{
      {"", "Team slug must not be empty"},
      {".", "Team slug cannot be '.'"},
      {"..", "Team slug cannot be '..'"},
  };
  for (const auto& [value, message] : refused) {
    auto result = path_segment(value, "Team slug");
    ASSERT_FALSE(result) << value;
    EXPECT_EQ(result.error().code, ErrorCode::ValidationError);
    EXPECT_EQ(result.error().message, message);
    EXPECT_FALSE(result.error().status);
  }
}

} // namespace
} // namespace desktop::api
