#include "base/text/trim.hpp"

#include <gtest/gtest.h>

namespace base::text {
namespace {

TEST(TrimTest, UnicodeWhiteSpaceOnBothEnds) {
  const struct {
    std::string_view input;
    std::string_view expected;
  } cases[] = {
      {"", ""},
      {"  ", ""},
      {" \t20.5\r\n", "20.5"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},
      {"\xE2\x80\x83 a b \xE2\x80\xA8", "a b"},
      // U+00E9 and U+2026 are not whitespace.
      {"\xC3\xA9", "\xC3\xA9"},
      {"x\xE2\x80\xA6", "x\xE2\x80\xA6"},
      {"\xFF ", "\xFF"},
      // A lead byte before a blank is not U+00A0: both bytes stay.
      {"\xC2 x", "\xC2 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trim_whitespace(c.input), c.expected);
  }
}

} // namespace
} // namespace base::text
