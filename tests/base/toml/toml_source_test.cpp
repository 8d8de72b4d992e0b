// The record descriptors read through the TOML source: the enumeration and map forms, and
// where errors point.
#include "base/toml/toml_source.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <variant>

#include "base/codec/codec.hpp"
#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_read.hpp"

namespace base::toml {

enum class Method { Set, Prepend, Append };
enum class RegistryKind { Api, Git };

const base::codec::EnumDesc& describe(base::codec::Tag<Method>) {
  static const base::codec::EnumDesc desc = base::codec::enumeration<Method>(
      "EnvMethod",
      {{Method::Set, "set"}, {Method::Prepend, "prepend"}, {Method::Append, "append"}});
  return desc;
}
const base::codec::EnumDesc& describe(base::codec::Tag<RegistryKind>) {
  static const base::codec::EnumDesc desc = base::codec::enumeration<RegistryKind>(
      "RegistryType", {{RegistryKind::Api, "api"}, {RegistryKind::Git, "git"}});
  return desc;
}

struct PathOrigin {
  std::string path;
};
struct UrlOrigin {
  std::string url;
};
using Origin = std::variant<PathOrigin, UrlOrigin>;

const base::codec::RecordDesc& describe(base::codec::Tag<PathOrigin>) {
  static const base::codec::RecordDesc desc = base::codec::variant_record<PathOrigin>(
      "Origin", "path", "path", {base::codec::field<&PathOrigin::path>("path")});
  return desc;
}
const base::codec::RecordDesc& describe(base::codec::Tag<UrlOrigin>) {
  static const base::codec::RecordDesc desc = base::codec::variant_record<UrlOrigin>(
      "Origin", "url", "url", {base::codec::field<&UrlOrigin::url>("url")});
  return desc;
}
const base::codec::UnionDesc& describe(base::codec::Tag<Origin>) {
  static const base::codec::UnionDesc desc = base::codec::union_of<Origin>(
      "Origin", base::codec::UnionRepr::InternallyTagged, "type", {{"path", ""}, {"url", ""}});
  return desc;
}

namespace {

// The value of `v = {text}`, with the document it lies in.
struct ValueOf {
  std::expected<TomlTree, ReadError> root;
  operator TomlValue() const& { return *root->find("v"); }
};

ValueOf value_of(std::string_view text) {
  ValueOf out{parse_toml(std::string("v = ") + std::string(text) + "\n")};
  EXPECT_TRUE(out.root) << text;
  return out;
}

template <typename T> std::expected<T, ReadError> read(const TomlValue& value) {
  TomlSource source(value);
  T out{};
  if (!base::codec::read_into(source, out))
    return std::unexpected(source.take_read_error());
  return out;
}

TEST(TomlSourceTest, EnumerationForms) {
  for (std::string_view text : {"'prepend'", "{ prepend = {} }", "{ prepend = [] }"}) {
    auto member = read<Method>(value_of(text));
    ASSERT_TRUE(member) << text << ": " << member.error().message;
    EXPECT_EQ(*member, Method::Prepend) << text;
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
    auto member = read<Method>(value_of(text));
    ASSERT_FALSE(member) << text;
    EXPECT_EQ(member.error().message, message) << text;
    EXPECT_TRUE(member.error().location) << text;
  }
  EXPECT_EQ(read<RegistryKind>(value_of("'svn'")).error().message,
            "unknown variant `svn`, expected `api` or `git`");
}

TEST(TomlSourceTest, UnknownMemberAsKeyIsLocatedAtTheKey) {
  const std::string text = "v = { Set = {} }\n";
  auto root = parse_toml(text);
  ASSERT_TRUE(root);
  auto member = read<Method>(*root->find("v"));
  ASSERT_FALSE(member);
  ASSERT_TRUE(member.error().location);
  EXPECT_EQ(text.substr(member.error().location->begin, 3), "Set");
}

TEST(TomlSourceTest, MapsKeyTheirErrors) {
  auto root = parse_toml("[m]\nb = 'x'\nC = 'z'\na = 'y'\n[bad]\nb = 1\na = 'y'\n");
  ASSERT_TRUE(root);
  auto map = read<std::map<std::string, std::string>>(*root->find("m"));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->begin()->first, "C");
  auto bad = read<std::map<std::string, std::string>>(*root->find("bad"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type: integer `1`, expected a string");
  EXPECT_EQ(bad.error().key_path, std::vector<std::string>{"b"});
  using StringMap = std::map<std::string, std::string>;
  EXPECT_EQ(read<StringMap>(value_of("[]")).error().message,
            "invalid type: sequence, expected a map");
}

TEST(TomlSourceTest, PlainReaders) {
  EXPECT_EQ(toml_deserialize_bool(value_of("true")), true);
  const std::pair<std::string_view, std::string_view> failures[] = {
      {"'true'", "invalid type: string \"true\", expected a boolean"},
      {"1", "invalid type: integer `1`, expected a boolean"},
      {"nan", "invalid type: floating point `NaN`, expected a boolean"},
      {"-inf", "invalid type: floating point `-inf`, expected a boolean"},
      {"1.5e-7", "invalid type: floating point `0.00000015`, expected a boolean"},
      {"-0.0", "invalid type: floating point `-0.0`, expected a boolean"},
      {"1e20", "invalid type: floating point `100000000000000000000.0`, expected a boolean"},
  };
  for (const auto& [text, message] : failures) {
    EXPECT_EQ(toml_deserialize_bool(value_of(text)).error().message, message) << text;
  }
  EXPECT_EQ(toml_deserialize_string_vec(value_of("[]")), std::vector<std::string>{});
  EXPECT_EQ(toml_deserialize_string(value_of("''")), "");
}

TEST(TomlSourceTest, BufferedCopyRefusesWhatItCannotHold) {
  auto root = parse_toml("[a]\nx = [1, { y = 99999999999999999999999 }]\n[b]\nz = 1e999\n"
                         "[c]\nu = 18446744073709551615\nd = 1979-05-27\n");
  ASSERT_TRUE(root);
  auto a = buffer_toml_value(*root->find("a"));
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message,
            "invalid type: integer `99999999999999999999999` as i128, expected any value");
  EXPECT_EQ(a.error().key_path, (std::vector<std::string>{"x", "y"}));
  auto b = buffer_toml_value(*root->find("b"));
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().message, "floating-point number overflowed");

  auto c = buffer_toml_value(*root->find("c"));
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, nlohmann::json::parse(R"({"d": {"$__toml_private_datetime": "1979-05-27"},
                                          "u": 18446744073709551615})"));
  EXPECT_TRUE((*c)["u"].is_number_unsigned());

  // Reached through a reader, the failure keeps the keys down to the offending value.
  auto through = parse_toml("[t]\nv = { w = [340282366920938463463374607431768211456] }\n");
  ASSERT_TRUE(through);
  TomlSource source(*through->find("t"));
  base::codec::Kind kind;
  std::string_view key;
  bool more = false;
  ASSERT_TRUE(source.peek(kind) && source.begin_object() && source.next_key(key, more));
  nlohmann::json copy;
  ASSERT_FALSE(source.take_any(copy));
  EXPECT_EQ(source.read_error().message, "integer number overflowed");
  EXPECT_EQ(source.read_error().key_path, (std::vector<std::string>{"v", "w"}));
}

TEST(TomlSourceTest, InternallyTaggedUnionErrorsKeepTheirMessage) {
  auto good = read<Origin>(value_of("{ type = 'url', url = 'https://x' }"));
  ASSERT_TRUE(good) << good.error().message;
  EXPECT_EQ(std::get<UrlOrigin>(*good).url, "https://x");

  // The tag is looked for on a fork, whose error is taken over with its place and keys; the
  // case is read from the value set aside, whose errors stand on the whole value.
  struct Failure {
    std::string_view text;
    std::string_view message;
    std::vector<std::string> keys;
    std::string_view at;
  };
  const Failure failures[] = {
      {"{ type = 'git', url = 'x' }",
       "unknown variant `git`, expected `path` or `url`",
       {"type"},
       "'git'"},
      {"{ url = 'x' }", "missing field `type`", {}, "{ url = 'x' }"},
      {"{ type = 'path' }", "missing field `path`", {}, "{ type = 'path' }"},
  };
  for (const auto& [text, message, keys, at] : failures) {
    const std::string document = "v = " + std::string(text) + "\n";
    auto root = parse_toml(document);
    ASSERT_TRUE(root);
    auto read_back = read<Origin>(*root->find("v"));
    ASSERT_FALSE(read_back) << text;
    EXPECT_EQ(read_back.error().message, message) << text;
    EXPECT_EQ(read_back.error().key_path, keys) << text;
    ASSERT_TRUE(read_back.error().location) << text;
    const Span span = *read_back.error().location;
    EXPECT_EQ(document.substr(span.begin, span.end - span.begin), at) << text;
  }
}

TEST(TomlSourceTest, AForkReadsOnWithoutMovingTheSource) {
  auto root = parse_toml("[t]\na = 1\nb = 'x'\n");
  ASSERT_TRUE(root);
  TomlSource source(*root->find("t"));
  std::string_view key;
  bool more = false;
  ASSERT_TRUE(source.begin_object() && source.next_key(key, more) && key == "a");
  const auto fork = source.fork();
  ASSERT_TRUE(fork);
  std::string text;
  EXPECT_FALSE(fork->take_string(text));
  EXPECT_EQ(fork->error().text, "invalid type: integer `1`, expected a string");
  // The source stands where it stood and has no error of the fork's.
  base::codec::Number number;
  ASSERT_TRUE(source.take_number(number));
  EXPECT_EQ(number.u, 1u);
  ASSERT_TRUE(source.next_key(key, more) && key == "b");
  ASSERT_TRUE(source.take_string(text));
  EXPECT_EQ(text, "x");
}

} // namespace
} // namespace base::toml
