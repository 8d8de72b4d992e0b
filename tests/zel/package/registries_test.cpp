// The registries section: its table and positional forms, the registry type's two shapes and
// the errors of a closed record.
#include <gtest/gtest.h>

#include "base/toml/parse_toml.hpp"
#include "manifest_cases.hpp"
#include "zel/package/registries.hpp"

namespace zel::package {
namespace {

using manifest_test::before_package;
using manifest_test::Case;
using manifest_test::expect_error;
using manifest_test::read_ok;
using manifest_test::with_package;

TEST(RegistriesTest, ReadsTablesAndArraysInFileOrder) {
  auto manifest =
      read_ok(with_package("[[registries]]\nname = 'studio'\nurl = 'https://a'\ntype = 'api'\n"
                           "[[registries]]\nname = 'studio'\nurl = ''\ntype = { git = {} }\n"));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->registries,
            (std::vector<RegistryConfig>{{"studio", "https://a", RegistryType::Api},
                                         {"studio", "", RegistryType::Git}}));

  // By position: a fourth element is ignored; a type given as a one-key table with [].
  auto arrays = read_ok(before_package("registries = [['n', 'u', 'git'], ['m', 'v', { api = [] "
                                       "}, 'extra']]\n"));
  ASSERT_TRUE(arrays);
  EXPECT_EQ(arrays->registries, (std::vector<RegistryConfig>{{"n", "u", RegistryType::Git},
                                                             {"m", "v", RegistryType::Api}}));

  auto direct = de_registries_array(*base::toml::parse_toml("r = []\n")->find("r"));
  ASSERT_TRUE(direct);
  EXPECT_TRUE(direct->empty());
}

TEST(RegistriesTest, Errors) {
  const std::string three = "one of `name`, `url`, `type`";
  const Case cases[] = {
      {"a table, not an array",
       with_package("[registries]\nname = 'x'\n"),
       "invalid type: map, expected a sequence",
       "[registries]",
       {"registries"}},
      {"extra key before missing ones",
       with_package("[[registries]]\nalias = 'x'\ntype = 'git'\n"),
       "unknown field `alias`, expected " + three,
       "alias",
       {"registries"}},
      {"only type",
       with_package("[[registries]]\ntype = 'git'\n"),
       "missing field `name`",
       "[[registries]]",
       {"registries"}},
      {"missing type",
       with_package("[[registries]]\nname = 'n'\nurl = 'u'\n"),
       "missing field `type`",
       "[[registries]]",
       {"registries"}},
      {"unknown type",
       with_package("[[registries]]\nname = 'n'\nurl = 'u'\ntype = 'svn'\n"),
       "unknown variant `svn`, expected `api` or `git`",
       "'svn'",
       {"registries", "type"}},
      {"type case",
       with_package("[[registries]]\nname = 'n'\nurl = 'u'\ntype = 'Git'\n"),
       "unknown variant `Git`, expected `api` or `git`",
       "'Git'",
       {"registries", "type"}},
      {"type table key",
       before_package("registries = [{ name = 'n', url = 'u', type = { svn = {} } }]\n"),
       "unknown variant `svn`, expected `api` or `git`",
       "svn",
       {"registries", "type"}},
      {"type table value",
       before_package("registries = [{ name = 'n', url = 'u', type = { git = 1 } }]\n"),
       "expected table, found integer",
       "1",
       {"registries", "type"}},
      {"type empty table",
       before_package("registries = [{ name = 'n', url = 'u', type = {} }]\n"),
       "wanted exactly 1 element, found 0 elements",
       "{}",
       {"registries", "type"}},
      {"type integer",
       before_package("registries = [{ name = 'n', url = 'u', type = 1 }]\n"),
       "wanted string or table",
       "1",
       {"registries", "type"}},
      {"name not a string",
       with_package("[[registries]]\nname = 5\nurl = 'u'\ntype = 'git'\n"),
       "invalid type: integer `5`, expected a string",
       "5",
       {"registries", "name"}},
      {"element of another kind",
       before_package("registries = ['x']\n"),
       "invalid type: string \"x\", expected struct RegistryConfig",
       "'x'",
       {"registries"}},
      {"one element",
       before_package("registries = [['n']]\n"),
       "invalid length 1, expected struct RegistryConfig with 3 elements",
       "['n']",
       {"registries"}},
      {"no element",
       before_package("registries = [[]]\n"),
       "invalid length 0, expected struct RegistryConfig with 3 elements",
       "[]",
       {"registries"}},
      // The first faulty element ends the read.
      {"second element",
       before_package("registries = [['n', 'u', 'git'], 3]\n"),
       "invalid type: integer `3`, expected struct RegistryConfig",
       "3",
       {"registries"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

} // namespace
} // namespace zel::package
