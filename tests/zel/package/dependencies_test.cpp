// The dependency sections: which written form each table takes, what is kept of it, how it is
// written back, and the one message a value of no form gets.
#include <gtest/gtest.h>

#include "base/toml/parse_toml.hpp"
#include "manifest_cases.hpp"
#include "zel/package/dependencies.hpp"

namespace zel::package {
namespace {

using manifest_test::before_package;
using manifest_test::Case;
using manifest_test::expect_error;
using manifest_test::read_ok;
using manifest_test::with_package;

using Registry = DependencySpec::Registry;
using Url = DependencySpec::Url;
using Path = DependencySpec::Path;
using Version = DependencySpecRepr::Version;

// Reads one dependency written as `text` (the right side of `"d/x" = ...`).
std::optional<DependencySpec> dependency(std::string_view text) {
  auto manifest = read_ok(with_package("[dependencies]\n\"d/x\" = " + std::string(text) + "\n"));
  if (!manifest)
    return std::nullopt;
  EXPECT_EQ(manifest->dependencies.size(), 1u);
  return manifest->dependencies[0].second;
}

TEST(DependenciesTest, EachWrittenFormReadsAndWritesBack) {
  struct FormCase {
    std::string text;
    DependencySpec spec;
    DependencySpecRepr written;
  };
  const FormCase cases[] = {
      {"'^1.2'", {Registry{"^1.2"}}, {Version{"^1.2"}}},
      // A table saying no more than the bare string is written back as the string.
      {"{ version = '1', optional = false }", {Registry{"1"}}, {Version{"1"}}},
      {"{ version = '1', optional = true }",
       {Registry{"1", std::nullopt, true}},
       {Registry{"1", std::nullopt, true}}},
      {"{ version = '1', registry = 'studio' }",
       {Registry{"1", "studio"}},
       {Registry{"1", "studio"}}},
      // Url needs both url and version; Path is tried before Registry.
      {"{ path = '../rig', version = '1' }", {Path{"../rig"}}, {Path{"../rig"}}},
      {"{ url = 'https://x', path = 'p' }", {Path{"p"}}, {Path{"p"}}},
      {"{ url = 'https://x', version = '2', path = 'p' }",
       {Url{"https://x", "2"}},
       {Url{"https://x", "2"}}},
      {"{ path = 'p', optional = true, link = true }",
       {Path{"p", true, true}},
       {Path{"p", true, true}}},
      // A key no form lists is ignored.
      {"{ version = '1', optionl = true }", {Registry{"1"}}, {Version{"1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto spec = dependency(c.text);
    ASSERT_TRUE(spec);
    EXPECT_EQ(*spec, c.spec);
    EXPECT_EQ(dependency_spec_to_repr(*spec), c.written);
    EXPECT_EQ(dependency_spec_from_repr(c.written), c.spec);
  }
}

TEST(DependenciesTest, KeysAreKeptAsWrittenInByteOrder) {
  auto manifest = read_ok(with_package("[dependencies]\n'b/x' = '1'\n'a/y' = '2'\n"
                                       "'no slash' = '3'\n'B/z' = '4'\n"));
  ASSERT_TRUE(manifest);
  std::vector<std::string> keys;
  for (const auto& [key, spec] : manifest->dependencies)
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"B/z", "a/y", "b/x", "no slash"}));

  auto direct = de_dependencies_table(*base::toml::parse_toml("'b/x' = '1'\n'a/y' = '2'\n"));
  ASSERT_TRUE(direct);
  EXPECT_EQ((*direct)[0].first, "a/y");
}

TEST(DependenciesTest, PythonDependenciesKeepAbsence) {
  auto manifest =
      read_ok(with_package("[python_dependencies]\nnumpy = '>=1.26'\n"
                           "Scipy_X = { extras = ['a', 'a'] }\nempty = {}\n"
                           "full = { version = '1', extras = [], optional = false }\n"));
  ASSERT_TRUE(manifest);
  const auto& deps = manifest->python_dependencies;
  ASSERT_EQ(deps.size(), 4u);
  EXPECT_EQ(deps.find("numpy")->value, (PythonDependencySpec{"\x3e=1.26"}.value));
  using Detailed = PythonDependencySpec::Detailed;
  EXPECT_EQ(deps.find("Scipy_X")->value,
            (PythonDependencySpec{Detailed{std::nullopt, {{"a", "a"}}, std::nullopt}}.value));
  EXPECT_EQ(deps.find("empty")->value, (PythonDependencySpec{Detailed{}}.value));
  EXPECT_EQ(deps.find("full")->value,
            (PythonDependencySpec{Detailed{"1", std::vector<std::string>{}, false}}.value));
  EXPECT_EQ(deps[0].first, "Scipy_X");
}

TEST(DependenciesTest, Errors) {
  const std::string dep_mismatch = "data did not match any variant of untagged enum "
                                   "DependencySpecRepr";
  const std::string py_mismatch = "data did not match any variant of untagged enum "
                                  "PythonDependencySpec";
  const Case cases[] = {
      {"not a table",
       before_package("dependencies = 5\n"),
       "invalid type: integer `5`, expected a map",
       "5",
       {"dependencies"}},
      {"python not a table",
       before_package("python_dependencies = ['x']\n"),
       "invalid type: sequence, expected a map",
       "['x']",
       {"python_dependencies"}},
      // A date-time for the whole section is no table of dependencies: it is refused, not
      // read as one dependency under the reader's marker key.
      {"section a date-time",
       before_package("dependencies = 1979-05-27\n"),
       dep_mismatch,
       "1979-05-27",
       {"dependencies"}},
      {"python section a date-time",
       before_package("python_dependencies = 1979-05-27T07:32:00Z\n"),
       py_mismatch,
       "1979-05-27T07:32:00Z",
       {"python_dependencies"}},
      {"optional as a string",
       with_package("[dependencies]\n'a/b' = { version = '1', optional = 'yes' }\n"),
       dep_mismatch,
       "{ version = '1', optional = 'yes' }",
       {"dependencies", "a/b"}},
      {"empty table",
       with_package("[dependencies]\n'a/b' = {}\n"),
       dep_mismatch,
       "{}",
       {"dependencies", "a/b"}},
      {"registry only",
       with_package("[dependencies.'a/b']\nregistry = 'r'\n"),
       dep_mismatch,
       "[dependencies.'a/b']",
       {"dependencies", "a/b"}},
      {"integer",
       with_package("[dependencies]\n'a/b' = 1\n"),
       dep_mismatch,
       "1",
       {"dependencies", "a/b"}},
      {"boolean",
       with_package("[dependencies]\n'a/b' = true\n"),
       dep_mismatch,
       "true",
       {"dependencies", "a/b"}},
      // The table forms take no positional form.
      {"array",
       with_package("[dependencies]\n'a/b' = ['p', false, false]\n"),
       dep_mismatch,
       "['p', false, false]",
       {"dependencies", "a/b"}},
      {"date-time",
       with_package("[dependencies]\n'a/b' = 1979-05-27\n"),
       dep_mismatch,
       "1979-05-27",
       {"dependencies", "a/b"}},
      // The first bad entry in key order is the one reported.
      {"first key wins",
       with_package("[dependencies]\n'z' = 1\n'a' = {}\n'm' = '1'\n"),
       dep_mismatch,
       "{}",
       {"dependencies", "a"}},
      // A number no copy can hold ends the read with its own message.
      {"huge integer inside",
       with_package("[dependencies]\n'a/b' = { version = '1', n = 99999999999999999999 }\n"),
       "invalid type: integer `99999999999999999999` as i128, expected any value",
       "99999999999999999999",
       {"dependencies", "a/b", "n"}},
      {"extras a string",
       with_package("[python_dependencies]\nnumpy = { extras = 'all' }\n"),
       py_mismatch,
       "{ extras = 'all' }",
       {"python_dependencies", "numpy"}},
      // A date-time would pass for the table form with every key absent.
      {"python a date-time",
       with_package("[python_dependencies]\nnumpy = 1979-05-27\n"),
       py_mismatch,
       "1979-05-27",
       {"python_dependencies", "numpy"}},
      {"python integer",
       with_package("[python_dependencies]\nnumpy = 2\n"),
       py_mismatch,
       "2",
       {"python_dependencies", "numpy"}},
      // dependencies sorts before package, so its fault wins over the package's.
      {"before package",
       "[package]\npath = 'a/b'\n[dependencies]\n'x' = 1\n",
       dep_mismatch,
       "1",
       {"dependencies", "x"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

} // namespace
} // namespace zel::package
