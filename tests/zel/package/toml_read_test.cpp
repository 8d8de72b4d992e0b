// The shared reading forms that the sections of the manifest build on.
#include "zel/package/toml_read.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace zel::package {
namespace {

constexpr std::array<std::string_view, 3> kMethods = {"set", "prepend", "append"};

TomlValue value_of(std::string_view text) {
  auto root = parse_toml(std::string("v = ") + std::string(text) + "\n");
  EXPECT_TRUE(root) << text;
  return root ? root->entries.at(0).value : TomlValue{};
}

TEST(TomlReadTest, EnumerationForms) {
  for (std::string_view text : {"'prepend'", "{ prepend = {} }", "{ prepend = [] }"}) {
    auto member = toml_deserialize_enum(value_of(text), kMethods);
    ASSERT_TRUE(member) << text;
    EXPECT_EQ(*member, 1u) << text;
  }
  const std::pair<std::string_view, std::string_view> failures[] = {
      {"'Set'", "unknown variant `Set`, expected one of `set`, `prepend`, `append`"},
      {"{ Set = {} }", "unknown variant `Set`, expected one of `set`, `prepend`, `append`"},
      {"{ set = 1 }", "expected table, found integer"},
      {"{ set = 'x' }", "expected table, found string"},
      {"{ set = 1.5 }", "expected table, found float"},
      {"{ set = false }", "expected table, found boolean"},
      {"{ set = 1979-05-27 }", "expected table, found datetime"},
      {"{ set = { a = 1 } }", "expected empty table"},
      {"{ set = [1] }", "expected empty array"},
      {"{}", "wanted exactly 1 element, found 0 elements"},
      {"{ set = {}, append = {} }", "wanted exactly 1 element, more than 1 element"},
      {"3", "wanted string or table"},
      {"99999999999999999999999", "wanted string or table"},
      {"['set']", "wanted string or table"},
      {"1979-05-27", "wanted string or table"},
  };
  for (const auto& [text, message] : failures) {
    auto member = toml_deserialize_enum(value_of(text), kMethods);
    ASSERT_FALSE(member) << text;
    EXPECT_EQ(member.error().message, message) << text;
    EXPECT_TRUE(member.error().location) << text;
  }
  constexpr std::array<std::string_view, 2> kTypes = {"api", "git"};
  EXPECT_EQ(toml_deserialize_enum(value_of("'svn'"), kTypes).error().message,
            "unknown variant `svn`, expected `api` or `git`");
}

TEST(TomlReadTest, MapsKeepKeyOrderAndKeyTheirErrors) {
  const std::string text = "[m]\nb = 'x'\na = 'y'\nC = 'z'\n";
  auto root = parse_toml(text);
  ASSERT_TRUE(root);
  std::vector<std::string> order;
  auto read = toml_deserialize_map(
      *root->find("m"),
      [&](const std::string& key, const TomlValue& v) -> std::expected<void, ReadError> {
        auto s = toml_deserialize_string(v);
        if (!s)
          return std::unexpected(s.error());
        order.push_back(key + "=" + *s);
        return {};
      });
  ASSERT_TRUE(read);
  EXPECT_EQ(order, (std::vector<std::string>{"C=z", "a=y", "b=x"}));

  auto bad = parse_toml("[m]\nb = 1\na = 'y'\n");
  auto failed = toml_deserialize_map(
      *bad->find("m"),
      [](const std::string&, const TomlValue& v) -> std::expected<void, ReadError> {
        auto s = toml_deserialize_string(v);
        if (!s)
          return std::unexpected(s.error());
        return {};
      });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "invalid type: integer `1`, expected a string");
  EXPECT_EQ(failed.error().key_path, std::vector<std::string>{"b"});

  auto not_map = toml_deserialize_map(value_of("[]"), nullptr);
  EXPECT_EQ(not_map.error().message, "invalid type: sequence, expected a map");
}

TEST(TomlReadTest, BooleansAcceptOnlyBooleans) {
  EXPECT_EQ(toml_deserialize_bool(value_of("true")), true);
  EXPECT_EQ(toml_deserialize_bool(value_of("'true'")).error().message,
            "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(toml_deserialize_bool(value_of("1")).error().message,
            "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(toml_deserialize_bool(value_of("nan")).error().message,
            "invalid type: floating point `NaN`, expected a boolean");
  EXPECT_EQ(toml_deserialize_bool(value_of("-inf")).error().message,
            "invalid type: floating point `-inf`, expected a boolean");
  EXPECT_EQ(toml_deserialize_bool(value_of("1.5e-7")).error().message,
            "invalid type: floating point `0.00000015`, expected a boolean");
  EXPECT_EQ(toml_deserialize_bool(value_of("-0.0")).error().message,
            "invalid type: floating point `-0.0`, expected a boolean");
  EXPECT_EQ(toml_deserialize_bool(value_of("1e20")).error().message,
            "invalid type: floating point `100000000000000000000.0`, expected a boolean");
}

} // namespace
} // namespace zel::package
