#include "base/text/charset.hpp"

#include <gtest/gtest.h>

namespace base::text {
namespace {

TEST(CharsetTest, DecodesByByteOrderMarkThenLabelThenUtf8) {
  const std::string kFffd = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string label;
    std::string expected;
  } cases[] = {
      {"{\"a\":1}", "", "{\"a\":1}"},
      // The mark decides and is dropped, whatever the label says.
      {"\xEF\xBB\xBF{}", "iso-8859-1", "{}"},
      {std::string("\xFF\xFE{\0}\0", 6), "utf-8", "{}"},
      {std::string("\xFE\xFF\0{\0}", 6), "", "{}"},
      // Labels without regard to case or blanks; Latin-1 names decode as windows-1252.
      {"caf\xE9 \x80", " ISO-8859-1 ", "caf\xC3\xA9 \xE2\x82\xAC"},
      {std::string("h\0i\0", 4), "UTF-16LE", "hi"},
      {std::string("\0h\0i", 4), "utf-16be", "hi"},
      // A surrogate pair, a lone surrogate and an odd last byte.
      {std::string("\x3D\xD8\x00\xDE", 4), "utf-16le", "\xF0\x9F\x98\x80"},
      {std::string("\x00\xDC", 2), "utf-16le", kFffd},
      {std::string("a\0b", 3), "utf-16le", "a" + kFffd},
      // Unknown names read as UTF-8; ill-formed bytes become U+FFFD.
      {"ok\xFF", "klingon", "ok" + kFffd},
      {"ok\xFF", "", "ok" + kFffd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + " " + c.expected);
    EXPECT_EQ(decode_to_utf8(c.bytes, c.label), c.expected);
  }
}

} // namespace
} // namespace base::text
