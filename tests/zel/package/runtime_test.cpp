// The runtime section: entries with their method, conditional value and flag, their order, and
// the errors of an entry and of a value.
#include <gtest/gtest.h>

#include "manifest_cases.hpp"
#include "zel/package/runtime.hpp"

namespace zel::package {
namespace {

using manifest_test::before_package;
using manifest_test::Case;
using manifest_test::expect_error;
using manifest_test::read_ok;
using manifest_test::with_package;

TEST(RuntimeTest, ReadsEntriesInNameOrder) {
  auto manifest = read_ok(with_package(
      "[runtime]\n"
      "ZED = { method = 'set' }\n"
      "B_PATH = { method = { prepend = {} }, value = '$ZEL_PACKAGE_ROOT/otls', required = true }\n"
      "A = ['append', '/opt/x']\n"
      "C = { method = 'set', value = [] }\n"
      "[runtime.D]\nmethod = 'set'\n"
      "value = [{ when = { os = 'linux', python = 'banana', install_source = 'dev' }, set = 'l', "
      "note = 'ignored' }, { when = {}, set = 'any' }, { set = 'never' }]\n"));
  ASSERT_TRUE(manifest);
  const RuntimeEnv& runtime = manifest->runtime;
  std::vector<std::string> names;
  for (const auto& [name, entry] : runtime)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B_PATH", "C", "D", "ZED"}));

  EXPECT_EQ(*runtime.find("ZED"), ManifestEnvEntry{EnvMethod::Set});
  EXPECT_EQ(*runtime.find("B_PATH"),
            (ManifestEnvEntry{EnvMethod::Prepend, EnvValue{"$ZEL_PACKAGE_ROOT/otls"}, true}));
  EXPECT_EQ(*runtime.find("A"), (ManifestEnvEntry{EnvMethod::Append, EnvValue{"/opt/x"}}));
  EXPECT_EQ(runtime.find("C")->value, EnvValue{EnvValue::Branches{}});
  Condition linux_dev;
  linux_dev.os = OsKey::Linux;
  linux_dev.python = "banana";
  linux_dev.install_source = InstallSource::Dev;
  EXPECT_EQ(runtime.find("D")->value,
            (EnvValue{EnvValue::Branches{{linux_dev, "l"}, {{}, "any"}, {{}, "never"}}}));

  auto none = read_ok(with_package(""));
  auto empty = read_ok(with_package("[runtime]\n"));
  ASSERT_TRUE(none && empty);
  EXPECT_TRUE(none->runtime.empty() && empty->runtime.empty());
}

TEST(RuntimeTest, Errors) {
  const std::string three = "one of `method`, `value`, `required`";
  const std::string methods = "unknown variant `{}`, expected one of `set`, `prepend`, `append`";
  const auto unknown_method = [&](std::string name) {
    std::string out = methods;
    return out.replace(out.find("{}"), 2, name);
  };
  const std::string mismatch = "data did not match any variant of untagged enum EnvValue";
  // An entry `V` whose value is `value`: the whole value is the one place reported.
  const auto bad_value = [&](std::string name, std::string value) {
    return Case{name,
                with_package("[runtime]\nV = { method = 'set', value = " + value + " }\n"),
                mismatch,
                value,
                {"runtime", "V", "value"}};
  };
  const Case cases[] = {
      {"not a table",
       before_package("runtime = 5\n"),
       "invalid type: integer `5`, expected a map",
       "5",
       {"runtime"}},
      // Seen as a one-entry table whose value is the date-time's text; the marker key
      // is no key of the file and stays out of the key path.
      {"a date-time",
       before_package("runtime = 1979-05-27\n"),
       "invalid type: string \"1979-05-27\", expected struct ManifestEnvEntry",
       "1979-05-27",
       {"runtime"}},
      {"method a one-key table with a value",
       with_package("[runtime]\nP = { method = { set = 1 } }\n"),
       "expected table, found integer",
       "1",
       {"runtime", "P", "method"}},
      {"entry a string",
       with_package("[runtime]\nPATH = 'x'\n"),
       "invalid type: string \"x\", expected struct ManifestEnvEntry",
       "'x'",
       {"runtime", "PATH"}},
      {"entry an empty array",
       with_package("[runtime]\nPATH = []\n"),
       "invalid length 0, expected struct ManifestEnvEntry with 3 elements",
       "[]",
       {"runtime", "PATH"}},
      {"only value",
       with_package("[runtime.PATH]\nvalue = 'x'\n"),
       "missing field `method`",
       "[runtime.PATH]",
       {"runtime", "PATH"}},
      {"unknown key",
       with_package("[runtime.PATH]\nmethod = 'set'\nvalues = 'x'\n"),
       "unknown field `values`, expected " + three,
       "values",
       {"runtime", "PATH"}},
      {"method Set",
       with_package("[runtime]\nP = { method = 'Set' }\n"),
       unknown_method("Set"),
       "'Set'",
       {"runtime", "P", "method"}},
      {"method replace",
       with_package("[runtime]\nP = { method = 'replace' }\n"),
       unknown_method("replace"),
       "'replace'",
       {"runtime", "P", "method"}},
      {"method a number",
       with_package("[runtime]\nP = { method = 1 }\n"),
       "wanted string or table",
       "1",
       {"runtime", "P", "method"}},
      {"required a string",
       with_package("[runtime]\nP = { method = 'set', required = 'true' }\n"),
       "invalid type: string \"true\", expected a boolean",
       "'true'",
       {"runtime", "P", "required"}},
      bad_value("one branch without the list", "{ set = 'x' }"),
      bad_value("a list of paths", "['a', 'b']"),
      bad_value("an integer", "3"),
      bad_value("branch without set", "[{ when = { os = 'linux' } }]"),
      bad_value("condition extra key", "[{ when = { arch = 'x' }, set = 'x' }]"),
      bad_value("os Linux", "[{ when = { os = 'Linux' }, set = 'x' }]"),
      bad_value("os as a table", "[{ when = { os = { linux = [] } }, set = 'x' }]"),
      bad_value("install source by number", "[{ when = { install_source = 0 }, set = 'x' }]"),
      bad_value("houdini empty", "[{ when = { houdini = '' }, set = 'x' }]"),
      bad_value("houdini blanks", "[{ when = { houdini = '   ' }, set = 'x' }]"),
      bad_value("houdini invalid", "[{ when = { houdini = 'twenty' }, set = 'x' }]"),
      bad_value("set not a string", "[{ set = 1 }]"),
      bad_value("python not a string", "[{ when = { python = 3.11 }, set = 'x' }]"),
      {"huge integer in a value",
       with_package("[runtime]\nV = { method = 'set', value = [{ set = 'x', n = "
                    "99999999999999999999 }] }\n"),
       "invalid type: integer `99999999999999999999` as i128, expected any value",
       "99999999999999999999",
       {"runtime", "V", "value", "n"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

} // namespace
} // namespace zel::package
