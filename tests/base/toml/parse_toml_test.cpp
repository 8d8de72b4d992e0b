// What the scan ahead of the parser settles: nesting depth, the forms TOML 1.1 refuses, and
// numbers beyond 64 bits found in one pass without touching look-alikes.
#include "base/toml/parse_toml.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/toml/scan_toml.hpp"

namespace base::toml {
namespace {

std::string dotted(std::size_t parts) {
  std::string key = "a";
  for (std::size_t i = 1; i < parts; ++i)
    key += ".a";
  return key;
}

std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

std::string nested_tables(std::size_t levels) {
  std::string out;
  for (std::size_t i = 0; i < levels; ++i)
    out += "{ a = ";
  out += "1";
  for (std::size_t i = 0; i < levels; ++i)
    out += " }";
  return out;
}

TEST(ParseTomlTest, NestingBeyondTheLimitIsARefusalNotACrash) {
  const std::string deep_key = dotted(20'000);
  struct Case {
    std::string name;
    std::string text;
    std::string at; // the text the error points at
  };
  const Case refused[] = {
      {"dotted key", deep_key + " = 1\n", "a"},
      {"table header", "[" + deep_key + "]\nx = 1\n", "a"},
      {"array of tables", "[[" + dotted(128) + "]]\n", "]]"},
      {"key under a header", "[" + dotted(100) + "]\n" + dotted(29) + " = 1\n", "a = 1"},
      {"arrays", "x = " + nested_arrays(20'000) + "\n", "["},
      {"inline tables", "x = " + nested_tables(200) + "\n", "a"},
      {"inline table key", "x = { " + dotted(128) + " = 1 }\n", "a = 1"},
  };
  for (const Case& c : refused) {
    auto root = parse_toml(c.text);
    ASSERT_FALSE(root) << c.name;
    EXPECT_EQ(root.error().message, "document nested deeper than 128 levels") << c.name;
    ASSERT_TRUE(root.error().location) << c.name;
    EXPECT_EQ(c.text.substr(root.error().location->begin, c.at.size()), c.at) << c.name;
  }
  // At the limit itself, documents read.
  const std::string fits[] = {
      dotted(128) + " = 1\n",
      "[" + dotted(127) + "]\nx = 1\n",
      "[[" + dotted(127) + "]]\n",
      "x = " + nested_arrays(127) + "\n",
      "x = " + nested_tables(127) + "\n",
  };
  for (const std::string& text : fits)
    EXPECT_TRUE(parse_toml(text)) << text.substr(0, 40);
}

TEST(ParseTomlTest, FormsBeyondTomlOneOneAreRefused) {
  struct Case {
    std::string text;
    std::string at;
  };
  const Case refused[] = {
      {"x = 0x1p3\n", "0x1p3"},
      {"x = 0x1.8p1\n", "0x1.8p1"},
      {"x = [1, -0x1P-2]\n", "-0x1P-2"},
      {"a+b = 1\n", "+b"},
      {"\xC2\xB5 = 1\n", "\xC2\xB5"},
      {"[\xC2\xB5]\n", "\xC2\xB5"},
      {"[a.\xC3\xA9t\xC3\xA9]\n", "\xC3\xA9t"},
      {"\xC3\xA9.b = 1\n", "\xC3\xA9"},
      {"x = { + = 1 }\n", "+"},
  };
  for (const Case& c : refused) {
    auto root = parse_toml(c.text);
    ASSERT_FALSE(root) << c.text;
    ASSERT_TRUE(root.error().location) << c.text;
    EXPECT_EQ(c.text.substr(root.error().location->begin, c.at.size()), c.at) << c.text;
  }
  EXPECT_EQ(parse_toml("[\xC2\xB5]\n").error().message,
            "Error while parsing key: bare keys are made of ASCII letters, digits, '-' and "
            "'_', saw '\xC2\xB5'");
  // Quoted, such keys are fine; TOML 1.1's own additions read.
  const auto root = parse_toml("\"\xC2\xB5\" = 1\n'a+b' = 2\nt = 07:32\ne = \"\\e\\x41\"\n"
                               "i = {\n  a = 1, # note\n  b = 2,\n}\nh = 0x1f\n");
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(root->find("\xC2\xB5")->integer(), 1);
  EXPECT_EQ(root->find("a+b")->integer(), 2);
  EXPECT_EQ(root->find("t")->text(), "07:32:00");
  EXPECT_EQ(root->find("e")->text(), "\x1b"
                                     "A");
  EXPECT_EQ(root->find("i")->size(), 2u);
  EXPECT_EQ(root->find("h")->integer(), 31);
}

TEST(ParseTomlTest, NumbersBeyondSixtyFourBitsAreFoundInOnePassAndOnlyThere) {
  // Look-alikes in keys, strings of every kind and comments stay as written.
  const std::string text = "99999999999999999999 = 1\n"
                           "\"88888888888888888888\" = \"99999999999999999999\"\n"
                           "s = '99999999999999999999' # 99999999999999999999\n"
                           "m = \"\"\"\n99999999999999999999\\\"\"\"\"\"\n"
                           "l = '''99999999999999999999'''''\n"
                           "d = 1979-05-27 07:32:00Z\n"
                           "[t.99999999999999999999]\n"
                           "x = [99999999999999999999, { y = -99999999999999999999 }, 1e400]\n";
  auto root = parse_toml(text);
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(root->find("99999999999999999999")->integer(), 1);
  EXPECT_FALSE(root->find("99999999999999999999")->out_of_range());
  EXPECT_EQ((*root->entries().begin()).value().text(), "99999999999999999999");
  EXPECT_EQ(root->find("s")->text(), "99999999999999999999");
  EXPECT_EQ(root->find("m")->text(), "99999999999999999999\"\"");
  EXPECT_EQ(root->find("l")->text(), "99999999999999999999''");
  const TomlValue x = *root->find("t")->find("99999999999999999999")->find("x");
  EXPECT_TRUE(x.item(0).out_of_range());
  EXPECT_EQ(x.item(0).text(), "99999999999999999999");
  EXPECT_EQ(x.item(1).find("y")->text(), "-99999999999999999999");
  EXPECT_TRUE(x.item(2).out_of_range());
  EXPECT_EQ(x.item(2).kind(), TomlKind::Float);

  // Thousands of them in one document, each kept as written.
  std::string many;
  for (int i = 0; i < 8'000; ++i)
    many += "k" + std::to_string(i) + " = 1" + std::string(20, '0') + "\n";
  EXPECT_EQ(scan_toml(many).wide_numbers.size(), 8'000u);
  auto parsed = parse_toml(many);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 8'000u);
  for (const TomlEntry entry : parsed->entries()) {
    ASSERT_TRUE(entry.value().out_of_range()) << entry.key();
    ASSERT_EQ(entry.value().text(), "1" + std::string(20, '0'));
  }
}

TEST(ParseTomlTest, ARedefinedKeyIsNamedAsTheTextWritesIt) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"[dependencies]\n\"acme/x\" = \"1\"\n\"acme/x\" = \"2\"\n",
       "Error while parsing key-value pair: cannot redefine existing string '\"acme/x\"'"},
      {"a.b = 1\na.b = 2\n",
       "Error while parsing key-value pair: cannot redefine existing integer 'a.b'"},
      {"x = { \"a\" = 1, \"a\" = 2 }\n",
       "Error while parsing key-value pair: cannot redefine existing integer '\"a\"'"},
      {"'q' = 1\n  'q'   =   3\n",
       "Error while parsing key-value pair: cannot redefine existing integer \'\'q\'\'"},
      {"\"a\\\"b\" = 1\n\"a\\\"b\" = 2\n",
       "Error while parsing key-value pair: cannot redefine existing integer '\"a\\\"b\"'"},
      {"t.\"k, {v}\" = 1\nt.\"k, {v}\" = 2\n",
       "Error while parsing key-value pair: cannot redefine existing integer 't.\"k, {v}\"'"},
  };
  for (const Case& c : cases) {
    auto root = parse_toml(c.text);
    ASSERT_FALSE(root) << c.text;
    EXPECT_EQ(root.error().message, c.message) << c.text;
  }
}

// The parser names a redefined table from a buffer that garbles quoted keys
// ('dependencies."acacme/x"', '"x/x/y"'); the message names the header as the text writes it,
// whether the table itself or a parent of it was defined before.
TEST(ParseTomlTest, ARedefinedTableIsNamedAsTheTextWritesIt) {
  struct Case {
    std::string text;
    std::string message;
  };
  constexpr std::string_view kHeader = "Error while parsing table header: ";
  const Case cases[] = {
      {"[dependencies]\n\"acme/x\" = { version = \"1\" }\n[dependencies.\"acme/x\"]\n",
       "cannot redefine existing table 'dependencies.\"acme/x\"'"},
      {"[\"x/y\"]\n[\"x/y\"]\n", "cannot redefine existing table '\"x/y\"'"},
      {"  [ a . 'b c' ]\n[ a . 'b c' ]  # again\n", "cannot redefine existing table 'a . 'b c''"},
      {"[a]\n[[a]]\n", "cannot redefine existing table 'a' as array-of-tables"},
      {"[[\"a]\"]]\n[\"a]\"]\n", "cannot redefine existing array '\"a]\"' as table"},
      // A parent that is a value or an inline table: the parser stops after the header's line,
      // where the next header may already begin.
      {"a = 1\n[a.\"q\"] # c\n\n", "cannot redefine existing integer 'a.\"q\"' as table"},
      {"a = 1\n[a.\"q\"]\n[c]\n", "cannot redefine existing integer 'a.\"q\"' as table"},
      {"a = 1\n[a.b]\n[c]\n", "cannot redefine existing integer 'a.b' as table"},
      {"a = {b=1}\n[a.\"c\".d]\n", "cannot insert 'a.\"c\".d' into existing inline table"},
  };
  for (const Case& c : cases) {
    auto root = parse_toml(c.text);
    ASSERT_FALSE(root) << c.text;
    EXPECT_EQ(root.error().message, std::string(kHeader) + c.message) << c.text;
  }
}

} // namespace
} // namespace base::toml
