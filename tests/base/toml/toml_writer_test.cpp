#include "base/toml/toml_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {
namespace {

TEST(TomlWriter, KeysStayBareOnlyWhenPlain) {
  struct Case {
    std::string key;
    std::string written;
  };
  const Case cases[] = {
      {"abc-DEF_09", "abc-DEF_09"},
      {"acme/rig", "\"acme/rig\""},
      {"a.b", "\"a.b\""},
      {"", "\"\""},
      {"with space", "\"with space\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"q\"uote", "\"q\\\"uote\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(toml_key(c.key, "cannot fail"), c.written) << c.key;
}

TEST(TomlWriter, StringsEscapeQuotesBackslashesAndControls) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"plain 'text' \xe2\x9c\x93", "\"plain 'text' \xe2\x9c\x93\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\r\n\t", "\"l1\\nl2\\r\\n\\t\""},
      {std::string("\x00\x01\x1f\x7f\b\f", 6), "\"\\u0000\\u0001\\u001F\\u007F\\b\\f\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(toml_string(c.text, "cannot fail"), c.written);
}

// Every awkward key and string reads back as the same text.
TEST(TomlWriter, QuotedKeysAndStringsReadBack) {
  const std::string awkward[] = {
      "a\"b\\c",  "l1\nl2\r\n\tend", std::string("nul\x00\x01\x1f\x7f", 8),
      "'single'", "\"\"\"",          "caf\xc3\xa9 \xf0\x9f\x98\x80",
      "",         " lead",           "x.y",
      "[z]",      "#hash",           "=",
  };
  for (const auto& text : awkward) {
    TomlDocument doc{"cannot fail"};
    const auto t = doc.table({"package"});
    doc.string(t, "path", "acme/rig");
    doc.string(t, "name", text);
    doc.string(t, "version", "1");
    const auto scripts = doc.table({"scripts"});
    doc.string(scripts, text, text);
    auto root = parse_toml(doc.text());
    ASSERT_TRUE(root) << render_read_error(root.error(), doc.text());
    EXPECT_EQ(root->find("package")->find("name")->text(), text);
    const auto read_scripts = root->find("scripts");
    ASSERT_TRUE(read_scripts);
    ASSERT_EQ(read_scripts->size(), 1u);
    EXPECT_EQ((*read_scripts->entries().begin()).key(), text);
    EXPECT_EQ((*read_scripts->entries().begin()).value().text(), text);
  }
}

TEST(TomlWriter, UnescapedStringsTakeTheFirstFormThatHoldsThemAndReadBack) {
  struct Case {
    std::string text;
    std::string unescaped;   // a tab stands as it is
    std::string tab_escaped; // a tab is a control character
  };
  const Case cases[] = {
      {"plain", "\"plain\"", "\"plain\""},
      {"plain\ttab", "\"plain\ttab\"", "\"plain\\ttab\""},
      {"C:\\Users\\rig", "'C:\\Users\\rig'", "'C:\\Users\\rig'"},
      {"say \"hi\"", "'say \"hi\"'", "'say \"hi\"'"},
      {"C:\\a\tb", "'C:\\a\tb'", "\"C:\\\\a\\tb\""},
      {"it's \\", "\"it's \\\\\"", "\"it's \\\\\""},
      {"a\"b\nc", "\"a\\\"b\\nc\"", "\"a\\\"b\\nc\""},
      {"a\\b\r", "\"a\\\\b\\r\"", "\"a\\\\b\\r\""},
      {"a\nb\x01", "\"a\\nb\\u0001\"", "\"a\\nb\\u0001\""},
      {"del\\\x7f", "\"del\\\\\\u007F\"", "\"del\\\\\\u007F\""},
  };
  for (const auto& c : cases) {
    for (const auto form : {StringForm::Unescaped, StringForm::UnescapedTabEscaped}) {
      TomlDocument doc{"cannot fail"};
      doc.set_string_form(form);
      doc.string(doc.table({}), "k", c.text);
      const std::string& written = form == StringForm::Unescaped ? c.unescaped : c.tab_escaped;
      EXPECT_EQ(doc.text(), "k = " + written + "\n") << c.text;
      auto parsed = parse_toml(doc.text());
      ASSERT_TRUE(parsed) << doc.text();
      EXPECT_EQ(parsed->find("k")->text(), c.text);
    }
  }
}

TEST(TomlWriter, RootLinesStandBeforeTheFirstHeader) {
  TomlDocument doc{"cannot fail"};
  doc.strings(doc.table({}), "list", {});
  doc.integer(doc.table({"t"}), "n", 18446744073709551615ull);
  EXPECT_EQ(doc.text(), "list = []\n\n[t]\nn = 18446744073709551615\n");
}

TEST(TomlWriter, ListsByLength) {
  TomlDocument doc{"cannot fail"};
  const auto t = doc.table({"t"});
  doc.strings(t, "none", {});
  doc.strings(t, "one", {"a"});
  doc.strings(t, "two", {"a", "b\""});
  EXPECT_EQ(doc.text(), "[t]\n"
                        "none = []\n"
                        "one = [\"a\"]\n"
                        "two = [\n"
                        "    \"a\",\n"
                        "    \"b\\\"\",\n"
                        "]\n");
}

// A table without lines is implied by the tables opened below it, wherever they stand; an
// array element is always written; lines go to their own table whatever was opened since.
TEST(TomlWriter, TableLayout) {
  TomlDocument doc{"cannot fail"};
  const auto a = doc.table({"a"});
  doc.table({"a", "b c"});
  doc.table({"empty"});
  doc.table({"implied"});
  doc.table({"implied", "x"});
  const auto e = doc.array_element({"arr"});
  doc.array_element({"arr"});
  doc.string(a, "late", "v");
  doc.boolean(e, "flag", false);
  EXPECT_EQ(doc.text(), "[a]\nlate = \"v\"\n"
                        "\n[a.\"b c\"]\n"
                        "\n[empty]\n"
                        "\n[implied.x]\n"
                        "\n[[arr]]\nflag = false\n"
                        "\n[[arr]]\n");
}

TEST(TomlWriterDeathTest, TextThatIsNotUtf8Panics) {
  EXPECT_DEATH(toml_string("bad \xff", "PackageManifest::Serialize cannot fail"),
               "PackageManifest::Serialize cannot fail");
  EXPECT_DEATH(toml_key("bad \xc3", "PackageManifest::Serialize cannot fail"),
               "PackageManifest::Serialize cannot fail");
}

} // namespace
} // namespace base::toml
