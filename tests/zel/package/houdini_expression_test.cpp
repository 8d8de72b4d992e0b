// Conditions and runtime values in Houdini terms: the comparisons of a condition, first-match
// branches as negating expressions, the install source, placeholders and the method mapping.
#include <gtest/gtest.h>

#include "manifest_cases.hpp"
#include "zel/package/houdini_expression.hpp"

namespace zel::package {
namespace {

using manifest_test::read_ok;
using manifest_test::with_package;

struct When {
  std::optional<std::string> houdini{};
  std::optional<OsKey> os{};
  std::optional<std::string> python{};
  std::optional<InstallSource> install_source{};
};

Condition condition_of(const When& w) {
  Condition c;
  if (w.houdini)
    c.houdini = parse_houdini_range(*w.houdini).value();
  c.os = w.os;
  c.python = w.python;
  c.install_source = w.install_source;
  return c;
}

std::string joined(const std::vector<Comparison>& comparisons) {
  std::string out;
  for (const auto& c : comparisons)
    out += (out.empty() ? "" : " and ") + c.to_string();
  return out;
}

TEST(HoudiniExpressionTest, ConditionComparisons) {
  struct Row {
    When when;
    std::string expected; // the comparisons joined, or the error message
  };
  const std::vector<Row> rows = {
      {{">=20.5", OsKey::Linux}, "houdini_version >= '20.5' and houdini_os == 'linux'"},
      {{"^20, <20.5"},
       "houdini_version >= '20' and houdini_version < '21' and houdini_version < '20.5'"},
      {{{}, {}, "3.11"}, "houdini_python == 'python3.11'"},
      {{{}, OsKey::Windows, "python3.10"},
       "houdini_os == 'windows' and houdini_python == 'python3.10'"},
      {{{}, {}, "python"}, "houdini_python == 'python'"},
      {{{}, OsKey::Macos}, "houdini_os == 'macos'"},
      {{{}, {}, "3.x"}, "invalid python identifier: 3.x"},
      {{{}, {}, "python3 .11"}, "invalid python identifier: python3 .11"},
      {{{}, {}, "Python3.11"}, "invalid python identifier: Python3.11"},
      {{{}, {}, ""}, "invalid python identifier: "},
      {{{}, {}, {}, InstallSource::Dev}, ""},
      {{}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    auto result = condition_to_comparisons(condition_of(row.when));
    EXPECT_EQ(result ? joined(*result) : fmt_condition_error(result.error()), row.expected);
  }
}

TEST(HoudiniExpressionTest, PythonErrorCarriesTheTextAsWritten) {
  auto result = condition_to_comparisons(condition_of({{}, {}, "python3.x"}));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), (ConditionError{ConditionError::Kind::InvalidPython, "python3.x"}));
}

EnvValueBranch branch(const When& when, std::string set) {
  return EnvValueBranch{condition_of(when), std::move(set)};
}

const std::vector<EnvValueBranch> kFirstMatch = {
    branch({{}, OsKey::Windows}, "A"),
    branch({"^20", OsKey::Linux}, "B"),
    branch({{}, {}, {}, InstallSource::Dev}, "D"),
    branch({}, "C"),
    branch({{}, OsKey::Macos}, "E"),
};

TEST(HoudiniExpressionTest, BranchesNegateEveryEarlierBranch) {
  const std::string third = "houdini_os != 'windows' and ( houdini_version < '20' or "
                            "houdini_version >= '21' or houdini_os != 'linux' )";
  const std::vector<HoudiniConditionalEntry> head = {
      {"houdini_os == 'windows'", "A"},
      {"houdini_version >= '20' and houdini_version < '21' and houdini_os == 'linux' and "
       "houdini_os != 'windows'",
       "B"},
  };

  auto registry = branches_to_houdini(kFirstMatch, {}, false);
  ASSERT_TRUE(registry);
  auto expected = head;
  expected.push_back({third, "C"});
  EXPECT_EQ(*registry, HoudiniBranches{expected});

  auto dev = branches_to_houdini(kFirstMatch, {}, true);
  ASSERT_TRUE(dev);
  expected = head;
  expected.push_back({third, "D"});
  EXPECT_EQ(*dev, HoudiniBranches{expected});
}

TEST(HoudiniExpressionTest, BranchSelectionAndErrors) {
  // An unconditional first taken branch is the value alone.
  auto first = branches_to_houdini({branch({{}, {}, {}, InstallSource::Dev}, "dev"),
                                    branch({}, "any"), branch({{}, OsKey::Linux}, "never")},
                                   {}, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, HoudiniBranches{std::string("any")});

  // None taken: no entries.
  auto none = branches_to_houdini({branch({{}, {}, {}, InstallSource::Dev}, "dev")}, {}, false);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, HoudiniBranches{std::vector<HoudiniConditionalEntry>{}});

  // A bad python in a taken branch fails the whole list even after a branch that matched.
  auto bad = branches_to_houdini({branch({{}, OsKey::Linux}, "l"), branch({{}, {}, "banana"}, "b")},
                                 {}, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(fmt_condition_error(bad.error()), "invalid python identifier: banana");

  // The same branch behind the other install source, or after an unconditional one, is never
  // checked.
  auto skipped = branches_to_houdini({branch({{}, {}, "banana", InstallSource::Dev}, "b"),
                                      branch({{}, OsKey::Linux}, "l"), branch({}, "c"),
                                      branch({{}, {}, "banana"}, "b")},
                                     {}, false);
  ASSERT_TRUE(skipped);
  EXPECT_EQ(*skipped, (HoudiniBranches{std::vector<HoudiniConditionalEntry>{
                          {"houdini_os == 'linux'", "l"}, {"houdini_os != 'linux'", "c"}}}));
}

TEST(HoudiniExpressionTest, Placeholders) {
  EXPECT_EQ(apply_placeholders("$R/a:$R/b", {{"$R", "/opt/p"}}), "/opt/p/a:/opt/p/b");
  // Pairs apply one after the other: the first pair's to-text is seen by the second.
  EXPECT_EQ(apply_placeholders("$A", {{"$A", "x$B"}, {"$B", "y"}}), "xy");
  // Left to right without overlap.
  EXPECT_EQ(apply_placeholders("aaa", {{"aa", "b"}}), "ba");
  EXPECT_EQ(apply_placeholders("abc", {{"", "x"}}), "abc");
}

TEST(HoudiniExpressionTest, EntriesFromAManifest) {
  auto manifest = read_ok(with_package(
      "[runtime]\n"
      "SET_PLAIN = { method = 'set', value = '$ZEL_PACKAGE_ROOT/bin' }\n"
      "PRE_PLAIN = { method = 'prepend', value = '$ZEL_PACKAGE_ROOT/bin' }\n"
      "NO_VALUE = { method = 'append' }\n"
      "EMPTY = { method = 'set', value = [] }\n"
      "ONLY_DEV = { method = 'set', value = [{ when = { install_source = 'dev' }, set = 'd' }] }\n"
      "BY_SOURCE = { method = 'append', value = [{ when = { install_source = 'dev' }, set = 'd' },"
      " { when = { install_source = 'registry' }, set = '$ZEL_PACKAGE_ROOT/r' }] }\n"
      "COND_SET = { method = 'set', value = [{ when = { os = 'linux' }, set = 'l' }] }\n"
      "PY = { method = 'set', required = true, value = [{ when = { python = '3.x' }, set = 'p' "
      "}] }\n"));
  ASSERT_TRUE(manifest);
  const Placeholders placeholders{{"$ZEL_PACKAGE_ROOT", "/opt/pkg"}};
  const auto convert = [&](std::string_view name, bool dev = false) {
    return env_value_to_houdini(*manifest->runtime.find(name), placeholders, dev);
  };
  using V = HoudiniEnvValue;
  EXPECT_EQ(convert("SET_PLAIN"), V{"/opt/pkg/bin"});
  EXPECT_EQ(convert("PRE_PLAIN"), (V{V::List{HoudiniEnvMethod::Prepend, {"/opt/pkg/bin"}}}));
  EXPECT_EQ(convert("NO_VALUE"), V{V::None{}});
  EXPECT_EQ(convert("EMPTY"), V{V::None{}});
  EXPECT_EQ(convert("ONLY_DEV"), V{V::None{}});
  EXPECT_EQ(convert("ONLY_DEV", true), V{"d"});
  EXPECT_EQ(convert("BY_SOURCE"), (V{V::List{HoudiniEnvMethod::Append, {"/opt/pkg/r"}}}));
  EXPECT_EQ(convert("BY_SOURCE", true), (V{V::List{HoudiniEnvMethod::Append, {"d"}}}));
  EXPECT_EQ(convert("COND_SET"),
            (V{V::Conditional{HoudiniEnvMethod::Replace, {{"houdini_os == 'linux'", "l"}}}}));
  auto py = convert("PY");
  ASSERT_FALSE(py);
  EXPECT_EQ(fmt_condition_error(py.error()), "invalid python identifier: 3.x");
}

} // namespace
} // namespace zel::package
