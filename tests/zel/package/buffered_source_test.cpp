// Records read from a buffered copy: the JSON-value rules with TOML's wording for extra
// elements, and failures placed at the whole copied value.
#include "zel/package/buffered_source.hpp"

#include <gtest/gtest.h>

#include <map>

namespace zel::package {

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

TEST(BufferedSourceTest, ExtraElementsAreIgnoredDirectlyAndRefusedFromACopy) {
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

TEST(BufferedSourceTest, FailuresPointAtTheWholeCopiedValue) {
  const std::string text = "[stage.profile]\nfast = { from = 'a', to = 1 }\n";
  auto root = parse_toml(text);
  ASSERT_TRUE(root);
  const TomlValue& stage = *root->find("stage");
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

TEST(BufferedSourceTest, EnumerationsInACopyTakeOnlyAName) {
  auto root = parse_toml("a = 'git'\nb = { git = {} }\nc = {}\nd = 3\n");
  ASSERT_TRUE(root);
  enum class Kind { Api, Git };
  static const base::codec::EnumDesc kinds =
      base::codec::enumeration<Kind>("RegistryType", {{Kind::Api, "api"}, {Kind::Git, "git"}});
  const auto read_kind = [&](const TomlValue& value) -> std::string {
    nlohmann::json copy;
    TomlSource source(value);
    if (!source.take_any(copy))
      return source.read_error().message;
    BufferedSource buffered(copy);
    std::int64_t member = 0;
    if (!base::codec::read_enum(buffered, kinds, member))
      return buffered.error().text;
    return "ok";
  };
  EXPECT_EQ(read_kind(*root->find("a")), "ok");
  EXPECT_EQ(read_kind(*root->find("b")), "invalid type: map, expected unit");
  EXPECT_EQ(read_kind(*root->find("c")), "invalid value: map, expected map with a single key");
  EXPECT_EQ(read_kind(*root->find("d")), "invalid type: integer `3`, expected string or map");
}

} // namespace
} // namespace zel::package
