// The scripts section and the conditional values of a script's command: the two entry forms,
// the table's fields and alias, the one message a bad entry gets, and the command chosen per
// operating system.
#include <gtest/gtest.h>

#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_source.hpp"
#include "manifest_cases.hpp"
#include "zel/package/scripts.hpp"

namespace zel::package {
namespace {

using manifest_test::before_package;
using manifest_test::Case;
using manifest_test::expect_error;
using manifest_test::read_ok;
using manifest_test::with_package;

// The single script `s` of a manifest whose scripts table is `table`.
std::optional<ScriptEntry> script(std::string_view value) {
  auto manifest = read_ok(with_package("[scripts]\ns = " + std::string(value) + "\n"));
  if (!manifest)
    return std::nullopt;
  return manifest_script_entry(*manifest, "s");
}

ScriptEnv table_of(const std::optional<ScriptEntry>& entry) {
  EXPECT_TRUE(entry && std::holds_alternative<ScriptEnv>(entry->value));
  if (!entry || !std::holds_alternative<ScriptEnv>(entry->value))
    return ScriptEnv{};
  return std::get<ScriptEnv>(entry->value);
}

TEST(ScriptsTest, EntryForms) {
  EXPECT_EQ(script("'make all'"), ScriptEntry{"make all"});
  EXPECT_EQ(table_of(script("{ cmd = 'x' }")), ScriptEnv{EnvValue{"x"}});
  // By position: one element is the command, later ones take their places.
  EXPECT_EQ(table_of(script("['x']")), ScriptEnv{EnvValue{"x"}});
  EXPECT_EQ(table_of(script("['x', '3.10', ['numpy'], 'L', 'D', true]")),
            (ScriptEnv{EnvValue{"x"}, "3.10", {"numpy"}, "L", "D", true}));
  EXPECT_TRUE(table_of(script("{ cmd = 'x', package_env = true }")).package_env);
  EXPECT_TRUE(table_of(script("{ cmd = 'x', package-env = true }")).package_env);

  auto full = table_of(script(
      "{ cmd = [{ when = { os = 'linux', houdini = '^21', python = 'banana', install_source = "
      "'dev' }, set = 'a', note = 'ignored' }, { set = 'b' }, [{}, 'd'], [['>=20'], 'e']], python "
      "= "
      "'3.11', requirements = ['a', 'a'], label = 'Build', description = '' }"));
  Condition when;
  when.houdini = *parse_houdini_range("^21");
  when.os = OsKey::Linux;
  when.python = "banana";
  when.install_source = InstallSource::Dev;
  Condition by_position;
  by_position.houdini = *parse_houdini_range(">=20");
  EXPECT_EQ(full.cmd,
            (EnvValue{EnvValue::Branches{{when, "a"}, {{}, "b"}, {{}, "d"}, {by_position, "e"}}}));
  EXPECT_EQ(full.python, "3.11");
  EXPECT_EQ(full.requirements, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(full.label, "Build");
  EXPECT_EQ(full.description, "");
  EXPECT_FALSE(full.package_env);

  EXPECT_EQ(table_of(script("{ cmd = [] }")).cmd, EnvValue{EnvValue::Branches{}});
}

TEST(ScriptsTest, QueriesAnswerByExactNameInByteOrder) {
  auto manifest = read_ok(with_package("[scripts]\nzeta = 'z'\nBuild = 'B'\nbuild = 'b'\n"));
  ASSERT_TRUE(manifest);
  auto all = clone_manifest_scripts(*manifest);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].first, "Build");
  EXPECT_EQ(all[1].first, "build");
  EXPECT_EQ(all[2].first, "zeta");
  EXPECT_EQ(manifest_script_entry(*manifest, "build"), ScriptEntry{"b"});
  EXPECT_EQ(manifest_script_entry(*manifest, "BUILD"), std::nullopt);

  auto none = read_ok(with_package(""));
  ASSERT_TRUE(none);
  EXPECT_EQ(manifest_script_entry(*none, "build"), std::nullopt);
  EXPECT_TRUE(clone_manifest_scripts(*none).empty());
}

TEST(ScriptsTest, CommandForAnOperatingSystem) {
  const auto cmd_of = [](std::string_view value, std::optional<std::string_view> os) {
    auto entry = script(value);
    EXPECT_TRUE(entry);
    return entry ? script_cmd_for_os(*entry, os) : std::nullopt;
  };
  const std::string per_os = "{ cmd = [{ when = { os = 'linux' }, set = 'l' }, "
                             "{ when = { os = 'windows' }, set = 'w' }] }";
  EXPECT_EQ(cmd_of(per_os, "windows"), "w");
  EXPECT_EQ(cmd_of(per_os, "linux"), "l");
  EXPECT_EQ(cmd_of(per_os, "macos"), std::nullopt);
  EXPECT_EQ(cmd_of(per_os, std::nullopt), std::nullopt);
  EXPECT_EQ(cmd_of(per_os, "Windows"), std::nullopt);

  // Branches testing anything but the system are passed over.
  const std::string guarded = "{ cmd = [{ when = { os = 'windows', houdini = '^21' }, set = 'h' "
                              "}, { when = { python = '3.11' }, set = 'p' }, { when = { "
                              "install_source = 'dev' }, set = 'd' }, { set = 'any' }] }";
  EXPECT_EQ(cmd_of(guarded, "windows"), "any");
  EXPECT_EQ(cmd_of(guarded, "Windows"), "any");
  EXPECT_EQ(cmd_of(guarded, std::nullopt), "any");

  EXPECT_EQ(cmd_of("'plain'", std::nullopt), "plain");
  EXPECT_EQ(cmd_of("{ cmd = 'text' }", "macos"), "text");
  EXPECT_EQ(cmd_of("{ cmd = [] }", "linux"), std::nullopt);
}

TEST(ScriptsTest, UnknownKeyMessageListsNoAlias) {
  auto value = base::toml::parse_toml("cmd = 'x'\nenv = 1\n");
  ASSERT_TRUE(value);
  auto table = base::toml::read_toml<ScriptEnv>(*value);
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error().message,
            "unknown field `env`, expected one of `cmd`, `python`, `requirements`, `label`, "
            "`description`, `package-env`");
}

TEST(ScriptsTest, Errors) {
  const std::string mismatch = "data did not match any variant of untagged enum ScriptEntry";
  // A failing script is reported at the whole table, under `scripts` alone.
  const auto bad = [&](std::string name, std::string value) {
    return Case{name,
                with_package("[scripts]\nok = 'x'\ns = " + value + "\n"),
                mismatch,
                "[scripts]",
                {"scripts"}};
  };
  const Case cases[] = {
      {"not a table",
       before_package("scripts = 'x'\n"),
       "invalid type: string \"x\", expected struct PackageScripts",
       "'x'",
       {"scripts"}},
      {"an array",
       before_package("scripts = []\n"),
       "invalid type: sequence, expected struct PackageScripts",
       "[]",
       {"scripts"}},
      {"a date-time",
       before_package("scripts = 1979-05-27T07:32:00Z\n"),
       mismatch,
       "1979-05-27T07:32:00Z",
       {"scripts"}},
      bad("no cmd", "{ python = '3.11' }"),
      bad("unknown key", "{ cmd = 'x', env = 'y' }"),
      bad("package-env a string", "{ cmd = 'x', package-env = 'yes' }"),
      bad("both spellings", "{ cmd = 'x', package-env = true, package_env = true }"),
      bad("number", "1"),
      bad("boolean", "true"),
      bad("date-time", "1979-05-27"),
      bad("empty array", "[]"),
      bad("seven elements", "['x', '3.11', [], 'l', 'd', false, 'more']"),
      bad("requirements a string", "{ cmd = 'x', requirements = 'numpy' }"),
      // Anything wrong inside the command, as in any conditional value.
      bad("cmd a table", "{ cmd = { set = 'x' } }"),
      bad("cmd a list of strings", "{ cmd = ['a', 'b'] }"),
      bad("branch without set", "{ cmd = [{ when = {} }] }"),
      bad("condition extra key", "{ cmd = [{ when = { arch = 'x64' }, set = 'x' }] }"),
      bad("os capital", "{ cmd = [{ when = { os = 'Linux' }, set = 'x' }] }"),
      bad("os as a table", "{ cmd = [{ when = { os = { linux = {} } }, set = 'x' }] }"),
      bad("install source unknown", "{ cmd = [{ when = { install_source = 'git' }, set = 'x' }] }"),
      bad("houdini empty", "{ cmd = [{ when = { houdini = '' }, set = 'x' }] }"),
      bad("houdini blanks", "{ cmd = [{ when = { houdini = '  ' }, set = 'x' }] }"),
      bad("houdini invalid", "{ cmd = [{ when = { houdini = 'latest' }, set = 'x' }] }"),
      bad("branch too long", "{ cmd = [[{}, 'x', 'y']] }"),
      // A number no copy can hold ends the read with its own message, where it stands.
      {"huge integer",
       with_package("[scripts]\ns = { cmd = 'x', n = 99999999999999999999 }\n"),
       "invalid type: integer `99999999999999999999` as i128, expected any value",
       "99999999999999999999",
       {"scripts", "s", "n"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

} // namespace
} // namespace zel::package
