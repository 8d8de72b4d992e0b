// Records read from a buffered copy: the JSON-value rules with TOML's wording for extra
// elements, and failures placed at the whole copied value.
#include "base/toml/buffered_read.hpp"
#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_source.hpp"

#include <gtest/gtest.h>

#include <map>
#include <variant>

namespace base::toml {

struct Place {
  std::string from;
  std::string to;
};
struct Single {
  std::string only;
};

const base::codec::RecordDesc& describe(base::codec::Tag<Place>) {
  static const base::codec::RecordDesc desc =
      base::codec::record<Place>("PlaceRule", {base::codec::field<&Place::from>("from"),
                                               base::codec::field<&Place::to>("to")})
          .rejecting_unknown_keys();
  return desc;
}
const base::codec::RecordDesc& describe(base::codec::Tag<Single>) {
  static const base::codec::RecordDesc desc =
      base::codec::record<Single>("Single", {base::codec::field<&Single::only>("only")});
  return desc;
}

namespace {

template <class T> std::expected<T, ReadError> read_direct(const TomlValue& value) {
  TomlSource source(value);
  T out{};
  if (!base::codec::read_into(source, out))
    return std::unexpected(source.take_read_error());
  return out;
}

template <class T> std::expected<T, ReadError> read_copy(const TomlValue& value) {
  TomlSource source(value);
  T out{};
  if (!read_buffered(source, out))
    return std::unexpected(source.take_read_error());
  return out;
}

TEST(BufferedReadTest, ExtraElementsAreIgnoredDirectlyAndRefusedFromACopy) {
  auto root = parse_toml("three = ['a', 'b', 'c']\ntwo = ['a', 'b']\n");
  ASSERT_TRUE(root);
  auto direct = read_direct<Place>(*root->find("three"));
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->to, "b");

  ASSERT_TRUE(read_copy<Place>(*root->find("two")));
  auto copied = read_copy<Place>(*root->find("three"));
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().message, "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(read_copy<Single>(*root->find("two")).error().message,
            "invalid length 2, expected 1 element in sequence");
  EXPECT_EQ(read_copy<std::vector<std::string>>(*root->find("three"))->size(), 3u);
}

TEST(BufferedReadTest, FailuresPointAtTheWholeCopiedValue) {
  const std::string text = "[stage.profile]\nfast = { from = 'a', to = 1 }\n";
  auto root = parse_toml(text);
  ASSERT_TRUE(root);
  const TomlValue stage = *root->find("stage");
  TomlSource source(stage);
  base::codec::Kind kind;
  std::string_view key;
  bool more = false;
  ASSERT_TRUE(source.peek(kind) && source.begin_object() && source.next_key(key, more));
  ASSERT_EQ(key, "profile");
  std::map<std::string, Place> profiles;
  ASSERT_FALSE(read_buffered(source, profiles));
  const ReadError& error = source.read_error();
  EXPECT_EQ(error.message, "invalid type: integer `1`, expected a string");
  EXPECT_EQ(error.key_path, std::vector<std::string>{"profile"});
  ASSERT_TRUE(error.location);
  EXPECT_EQ(text.substr(error.location->begin, error.location->end - error.location->begin),
            "[stage.profile]");
}

TEST(BufferedReadTest, EnumerationsInACopyTakeOnlyAName) {
  auto root = parse_toml("a = 'git'\nb = { git = {} }\nc = {}\nd = 3\ne = 1979-05-27\n"
                         "f = { a = 1, b = 2 }\n");
  ASSERT_TRUE(root);
  enum class Kind { Api, Git };
  static const base::codec::EnumDesc kinds =
      base::codec::enumeration<Kind>("RegistryType", {{Kind::Api, "api"}, {Kind::Git, "git"}});
  const auto read_kind = [&](const TomlValue& value) -> std::string {
    TomlSource source(value);
    const auto buffered = source.buffer_next();
    if (!buffered)
      return source.read_error().message;
    const auto copy = buffered->open();
    std::int64_t member = 0;
    if (!base::codec::read_enum(*copy, kinds, member))
      return copy->error().text;
    return "ok";
  };
  EXPECT_EQ(read_kind(*root->find("a")), "ok");
  EXPECT_EQ(read_kind(*root->find("b")), "invalid type: map, expected unit");
  EXPECT_EQ(read_kind(*root->find("c")), "invalid value: map, expected map with a single key");
  EXPECT_EQ(read_kind(*root->find("d")), "invalid type: integer `3`, expected string or map");
  EXPECT_EQ(read_kind(*root->find("e")),
            "unknown variant `$__toml_private_datetime`, expected `api` or `git`");
  EXPECT_EQ(read_kind(*root->find("f")), "invalid value: map, expected map with a single key");
}

// A value that is a plain string or a list of placements, as a conditional value is.
std::expected<std::variant<std::string, std::vector<Place>>, ReadError>
read_either(const TomlValue& value) {
  TomlSource source(value);
  std::variant<std::string, std::vector<Place>> out;
  const bool ok = read_untagged(
      source, "EnvValue",
      [&](base::codec::Source& s) {
        std::string text;
        if (!base::codec::read_string(s, text))
          return false;
        out = std::move(text);
        return true;
      },
      [&](base::codec::Source& s) {
        std::vector<Place> list;
        if (!base::codec::read_into(s, list))
          return false;
        out = std::move(list);
        return true;
      });
  if (!ok)
    return std::unexpected(source.take_read_error());
  return out;
}

TEST(BufferedReadTest, UntaggedValuesTakeTheFirstShapeThatReads) {
  const std::string text = "[v]\na = 'x'\nb = [{ from = 'f', to = 't' }]\n"
                           "c = [{ from = 'f', to = 't', deep = 1 }]\nd = 1979-05-27\n"
                           "e = [['f', 't', 'extra']]\nf = [{ from = 99999999999999999999999 }]\n";
  auto root = parse_toml(text);
  ASSERT_TRUE(root);
  const TomlValue v = *root->find("v");
  EXPECT_EQ(std::get<std::string>(*read_either(*v.find("a"))), "x");
  EXPECT_EQ(std::get<std::vector<Place>>(*read_either(*v.find("b")))[0].to, "t");

  // An unknown key deep inside, a date-time for a string, a record with one element too many:
  // only the one message, at the whole value.
  for (std::string_view key : {"c", "d", "e"}) {
    auto failed = read_either(*v.find(key));
    ASSERT_FALSE(failed) << key;
    EXPECT_EQ(failed.error().message, "data did not match any variant of untagged enum EnvValue");
    EXPECT_EQ(*failed.error().location, v.find(key)->span()) << key;
  }
  // A number the copy cannot hold ends the read with its own message.
  auto big = read_either(*v.find("f"));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message,
            "invalid type: integer `99999999999999999999999` as i128, expected any value");
  EXPECT_EQ(text.substr(big.error().location->begin, 23), "99999999999999999999999");
}

// Shapes ruled out by a cheap test are never tried: a string shape for a table, a record
// for a table without a key it requires (by none of its names). The answer stays the one
// trying them in turn gives, the marker key read as a date-time included.
TEST(BufferedReadTest, RuledOutShapesAreNotTried) {
  auto root = parse_toml("a = 'x'\nb = { from = 'f', to = 't' }\nc = { only = 'o' }\n"
                         "d = { from = 'f' }\ne = { '$__toml_private_datetime' = 'x' }\n");
  ASSERT_TRUE(root);
  const auto read = [](const TomlValue& value) {
    TomlSource source(value);
    std::string text;
    std::vector<std::string> tried;
    const auto record = [&]<class T>(std::string name, T) {
      return record_alternative<T>([&tried, name](base::codec::Source& s) {
        tried.push_back(name);
        T out;
        return base::codec::read_into(s, out);
      });
    };
    const bool ok = read_untagged(source, "Shape",
                                  guarded(surely_not_string,
                                          [&](base::codec::Source& s) {
                                            tried.push_back("string");
                                            return base::codec::read_string(s, text);
                                          }),
                                  record("place", Place{}), record("single", Single{}));
    tried.push_back(ok ? "ok" : source.read_error().message);
    return tried;
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(read(*root->find("a")), (List{"string", "ok"}));
  EXPECT_EQ(read(*root->find("b")), (List{"place", "ok"}));
  EXPECT_EQ(read(*root->find("c")), (List{"single", "ok"}));
  const std::string mismatch = "data did not match any variant of untagged enum Shape";
  EXPECT_EQ(read(*root->find("d")), (List{mismatch}));
  EXPECT_EQ(read(*root->find("e")), (List{mismatch}));
}

} // namespace
} // namespace base::toml
