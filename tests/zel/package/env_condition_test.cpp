// The `when` table of a conditional environment value read on its own: closed to unknown keys,
// strict names for the operating system and the install source, and the array form filling the
// keys by position with no element left over.
#include "zel/package/env_value.hpp"

#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_source.hpp"

#include <gtest/gtest.h>

namespace zel::package {
namespace {

// The condition of `when = ...`, or the reading error's message. Read as a copy set aside,
// the way the untagged value that holds it reads it.
std::string condition(std::string_view when, Condition* out = nullptr) {
  auto document = base::toml::parse_toml("when = " + std::string(when) + "\n");
  if (!document)
    return "parse: " + document.error().message;
  base::toml::TomlSource source(*document->find("when"), base::toml::TomlSource::Mode::Neutral);
  Condition read;
  if (!base::codec::read_into(source, read))
    return source.error().text;
  if (out != nullptr)
    *out = read;
  return "ok";
}

TEST(EnvConditionTest, TablesAndArrays) {
  Condition windows;
  ASSERT_EQ(condition("{ os = 'windows' }", &windows), "ok");
  EXPECT_EQ(windows.os, OsKey::Windows);
  EXPECT_FALSE(windows.houdini || windows.python || windows.install_source);

  Condition positional;
  ASSERT_EQ(condition("['>=20.5', 'linux']", &positional), "ok");
  EXPECT_TRUE(positional.houdini);
  EXPECT_EQ(positional.os, OsKey::Linux);
  EXPECT_FALSE(positional.python || positional.install_source);

  Condition full;
  ASSERT_EQ(condition("['>=20', 'macos', '3.11', 'registry']", &full), "ok");
  EXPECT_EQ(full.python, "3.11");
  EXPECT_EQ(full.install_source, InstallSource::Registry);

  Condition none;
  ASSERT_EQ(condition("{}", &none), "ok");
  EXPECT_EQ(none, Condition{});
}

TEST(EnvConditionTest, Errors) {
  const std::string keys = "expected one of `houdini`, `os`, `python`, `install_source`";
  struct Case {
    std::string when;
    std::string message;
  } cases[] = {
      {"{ os = 'Windows' }",
       "unknown variant `Windows`, expected one of `linux`, `macos`, `windows`"},
      {"{ install_source = 'git' }", "unknown variant `git`, expected `dev` or `registry`"},
      {"{ houdini = '>=20', arch = 'x86_64' }", "unknown field `arch`, " + keys},
      {"{ Os = 'linux' }", "unknown field `Os`, " + keys},
      {"['>=20', 'linux', '3.11', 'dev', 'extra']",
       "invalid length 5, expected 4 elements in sequence"},
      {"'linux'", "invalid type: string \"linux\", expected struct Condition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    EXPECT_EQ(condition(c.when), c.message);
  }
}

} // namespace
} // namespace zel::package
