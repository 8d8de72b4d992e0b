#include "base/toml/toml_value.hpp"

#include <gtest/gtest.h>

#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_read.hpp"

namespace base::toml {
namespace {

TomlTree parse_ok(std::string_view text) {
  auto root = parse_toml(text);
  EXPECT_TRUE(root.has_value()) << (root ? "" : root.error().message);
  return root ? std::move(*root) : std::move(*parse_toml(""));
}

std::string_view slice(std::string_view text, Span span) {
  return text.substr(span.begin, span.end - span.begin);
}

TEST(TomlValueTest, TablesComeOutInByteOrderOfTheirKeys) {
  const TomlTree root = parse_ok("\"\xC3\xA9\" = 0\nb = 1\nC = 2\na = 3\n\"a-b\" = 4\na_b = 5\n");
  std::vector<std::string> keys;
  for (const TomlEntry entry : root.entries())
    keys.emplace_back(entry.key());
  // Bytes compare unsigned: a key beginning with a non-ASCII letter comes last.
  EXPECT_EQ(keys, (std::vector<std::string>{"C", "a", "a-b", "a_b", "b", "\xC3\xA9"}));
}

TEST(TomlValueTest, PositionsAreByteRangesOfTheText) {
  const std::string text = "[package]\npath = \"é/b\"\nlist = [1, \"ü\", [2]]\n[x]\ny.z = 1\n";
  const TomlTree root = parse_ok(text);
  const TomlValue package = *root.find("package");
  EXPECT_EQ(slice(text, package.span()), "[package]");
  const TomlEntry list = *package.entries().begin();
  EXPECT_EQ(list.key(), "list");
  EXPECT_EQ(slice(text, list.key_span()), "list");
  EXPECT_EQ(slice(text, list.value().span()), "[1, \"ü\", [2]]");
  EXPECT_EQ(slice(text, list.value().item(1).span()), "\"ü\"");
  EXPECT_EQ(slice(text, package.find("path")->span()), "\"é/b\"");
  EXPECT_EQ(slice(text, root.find("x")->find("y")->find("z")->span()), "1");
  EXPECT_EQ(root.span(), (Span{0, text.size()}));
}

TEST(TomlValueTest, ALeadingByteOrderMarkDoesNotShiftTheFirstLine) {
  const std::string text = "\xEF\xBB\xBFpackage = 'abc'\nx = 'y'\n";
  const TomlTree root = parse_ok(text);
  EXPECT_EQ(slice(text, (*root.entries().begin()).key_span()), "package");
  EXPECT_EQ(slice(text, root.find("package")->span()), "'abc'");
  EXPECT_EQ(slice(text, root.find("x")->span()), "'y'");
  // The mark is a character of the line it stands on.
  ReadError error{"m", root.find("package")->span(), {}};
  EXPECT_EQ(render_read_error(error, text).substr(0, 37), "TOML parse error at line 1, column 12");
}

TEST(TomlValueTest, KeepsIntegersAndFloatsBeyondSixtyFourBitsAsWritten) {
  const std::string text =
      "a = 99999999999999999999\nb = [1, -170141183460469231731687303715884105729]\n"
      "c = 0xffffffffffffffffffff\nd = { e = 1e400 }\nf = 9223372036854775807\ng = +1_000e3\n";
  const TomlTree root = parse_ok(text);
  const TomlValue a = *root.find("a");
  EXPECT_TRUE(a.out_of_range());
  EXPECT_EQ(a.text(), "99999999999999999999");
  EXPECT_EQ(slice(text, a.span()), "99999999999999999999");
  EXPECT_EQ(root.find("b")->item(1).text(), "-170141183460469231731687303715884105729");
  EXPECT_EQ(root.find("c")->text(), "0xffffffffffffffffffff");
  EXPECT_TRUE(root.find("d")->find("e")->out_of_range());
  EXPECT_EQ(root.find("d")->find("e")->kind(), TomlKind::Float);
  EXPECT_FALSE(root.find("f")->out_of_range());
  EXPECT_EQ(root.find("f")->integer(), 9223372036854775807);
  EXPECT_EQ(root.find("g")->floating(), 1e6);
}

TEST(TomlValueTest, SyntaxErrorsAreLocatedAtTheFault) {
  const std::string text = "a = 1\ns = \"éé\" x\n";
  auto root = parse_toml(text);
  ASSERT_FALSE(root);
  ASSERT_TRUE(root.error().location);
  EXPECT_EQ(text.substr(root.error().location->begin, 1), "x");
  EXPECT_EQ(render_read_error(root.error(), text).substr(0, 40),
            "TOML parse error at line 2, column 10\n  ");

  // A key defined twice is the parser's to refuse; so is a malformed number that only looks
  // too large.
  EXPECT_FALSE(parse_toml("a = 1\na = 2\n"));
  EXPECT_FALSE(parse_toml("a = 0999999999999999999999\n"));
  EXPECT_FALSE(parse_toml("a = 1e400x\n"));
}

TEST(TomlValueTest, DatetimesKeepTheirTomlNotation) {
  const TomlTree root = parse_ok("a = 1979-05-27T07:32:00Z\nb = 1979-05-27\nc = 07:32:00\n");
  EXPECT_EQ(root.find("a")->kind(), TomlKind::DateTime);
  EXPECT_EQ(root.find("a")->text(), "1979-05-27T07:32:00Z");
  EXPECT_EQ(root.find("b")->text(), "1979-05-27");
  EXPECT_EQ(root.find("c")->text(), "07:32:00");
}

TEST(ReadErrorRenderTest, LocatedErrorShowsLineAndCarets) {
  const std::string text = "[package]\nname = \"é\"\nversion = 5\n";
  ReadError error{
      "invalid type: integer `5`, expected a string", Span{32, 33}, {"package", "version"}};
  EXPECT_EQ(render_read_error(error, text), "TOML parse error at line 3, column 11\n"
                                            "  |\n"
                                            "3 | version = 5\n"
                                            "  |           ^\n"
                                            "invalid type: integer `5`, expected a string\n");

  // Columns and carets count characters, not bytes; a range is cut at the end of its line.
  const std::string wide = "a = \"ééé\"\nb = 1\n";
  ReadError marked{"m", Span{4, 14}, {}};
  EXPECT_EQ(render_read_error(marked, wide),
            "TOML parse error at line 1, column 5\n  |\n1 | a = \"ééé\"\n  |     ^^^^^\nm\n");
  ReadError after{"m", Span{7, 9}, {}};
  EXPECT_EQ(render_read_error(after, wide).substr(0, 36), "TOML parse error at line 1, column 7");

  // The gutter widens with the line number; an empty range still gets one caret.
  std::string long_text(12, '\n');
  long_text += "x = 1\n";
  ReadError deep{"m", Span{12, 12}, {}};
  EXPECT_EQ(render_read_error(deep, long_text),
            "TOML parse error at line 13, column 1\n   |\n13 | x = 1\n   | ^\nm\n");
}

// With a bound, a long line is shown as a stretch around the error, "…" for each end left out,
// cut on character boundaries; the column stays the line's own and the carets point into the
// stretch.
TEST(ReadErrorRenderTest, ALongLineIsCutAroundTheError) {
  const std::string line = "k = \"" + std::string(300, 'a') + "é" + std::string(300, 'b') + "\"";
  const std::size_t e_at = 5 + 300;
  struct Case {
    Span span;
    std::string shown;
    std::string marker;
  };
  const Case cases[] = {
      // Near the start: the line's first 20 bytes.
      {Span{4, 5}, "k = \"" + std::string(15, 'a') + "…", "     ^"},
      // Past the first 20 bytes: 10 before it, on a character boundary, and 10 from there.
      {Span{e_at, e_at + 2}, "…" + std::string(10, 'a') + "é" + std::string(8, 'b') + "…",
       std::string(12, ' ') + "^"},
      {Span{e_at + 2, e_at + 2}, "…" + std::string(8, 'a') + "é" + std::string(10, 'b') + "…",
       std::string(11, ' ') + "^"},
      // A range running past the stretch is marked up to its end.
      {Span{e_at + 2, e_at + 400}, "…" + std::string(8, 'a') + "é" + std::string(10, 'b') + "…",
       std::string(11, ' ') + std::string(10, '^')},
  };
  for (const Case& c : cases) {
    const std::string shown = render_read_error(ReadError{"m", c.span, {}}, line + "\n", 20);
    const std::string column = std::to_string(
        1 + (c.span.begin > e_at ? c.span.begin - 1 : c.span.begin)); // é is two bytes
    EXPECT_EQ(shown, "TOML parse error at line 1, column " + column + "\n  |\n1 | " + c.shown +
                         "\n  |" + c.marker + "\nm\n")
        << c.span.begin;
  }
  EXPECT_EQ(render_read_error(ReadError{"m", Span{0, 1}, {}}, "x = 1\n", 20),
            "TOML parse error at line 1, column 1\n  |\n1 | x = 1\n  | ^\nm\n");
}

TEST(ReadErrorRenderTest, UnlocatedErrorNamesItsKeyPath) {
  EXPECT_EQ(render_read_error(ReadError{"m", {}, {"package", "version"}}, ""),
            "m\nin `package.version`\n");
  EXPECT_EQ(render_read_error(ReadError{"m", {}, {}}, ""), "m\n");
}

} // namespace
} // namespace base::toml
