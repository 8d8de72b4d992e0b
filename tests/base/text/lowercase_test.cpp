#include "base/text/lowercase.hpp"

#include <gtest/gtest.h>

using base::text::to_lowercase;

TEST(Lowercase, FollowsTheUnicodeDefaultCaseConversion) {
  // Expected forms as Python's str.lower() gives them (Unicode 14).
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Alice/Tool", "alice/tool"},
      {"ÀÉÎ Ÿ", "àéî ÿ"},
      {"İstanbul", "i\xCC\x87stanbul"},
      {"ΟΔΟΣ", "οδος"},
      {"ΣΑ", "σα"},
      {"Σ", "σ"},
      {"ΑΣ'Β", "ασ'β"},
      {"ΑΣ.", "ας."},
      {"ΑΣ\xCC\x81", "ας\xCC\x81"},
      {"ΑΣΑ Σ ΑΣ", "ασα σ ας"},
      {"𐐀", "𐐨"},
      {"ǅ", "ǆ"},
      {"ＡＢ", "ａｂ"},
      {"Ⅻ", "ⅻ"},
      {"ẞ", "ß"},
      {"", ""},
  };
  for (const auto& [text, lower] : cases)
    EXPECT_EQ(to_lowercase(text), lower) << text;
}

TEST(Lowercase, KeepsBytesThatAreNotUtf8) {
  EXPECT_EQ(to_lowercase("A\xFF"
                         "B\xC3"),
            "a\xFF"
            "b\xC3");
  EXPECT_EQ(to_lowercase("\xED\xA0\x80Σ"), "\xED\xA0\x80σ") << "a surrogate is not a character";
}
