#include "base/text/utf8.hpp"

#include <gtest/gtest.h>

namespace base::text {
namespace {

TEST(Utf8Test, LossyConversionReplacesEachMaximalIllFormedSubpart) {
  const std::string kFffd = "\xEF\xBF\xBD";
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + kFffd + "b"},
      // A truncated sequence is one subpart; an overlong or surrogate lead is judged alone.
      {"\xE2\x80", kFffd},
      {"\xC0\xAF", kFffd + kFffd},
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"\xF0\x9F\x98"
       "x",
       kFffd + "x"},
      // Faults after, between and inside long runs of ASCII.
      {"0123456789abcdef\xC3\xA9", "0123456789abcdef\xC3\xA9"},
      {"01234567\xFF"
       "89abcdefgh",
       "01234567" + kFffd + "89abcdefgh"},
      {"0123456789\xE2\x80"
       "abcdefghij",
       "0123456789" + kFffd + "abcdefghij"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
    EXPECT_EQ(to_utf8_lossy(c.input), c.expected);
  }
}

} // namespace
} // namespace base::text
