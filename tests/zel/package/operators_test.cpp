// The operators section: table and positional forms, the kind's names, the source's two
// shapes and the errors of a closed record.
#include <gtest/gtest.h>

#include "manifest_cases.hpp"
#include "zel/package/operators.hpp"

namespace zel::package {
namespace {

using manifest_test::before_package;
using manifest_test::Case;
using manifest_test::expect_error;
using manifest_test::read_ok;
using manifest_test::with_package;

TEST(OperatorsTest, ReadsEveryFieldAndBothSourceShapes) {
  auto manifest = read_ok(with_package(
      "[[operators]]\nkind = 'hda'\ntype_name = ''\ncategory = 'Sop'\nlabel = 'Rig'\n"
      "tab_submenu = 'A/B'\nicon = 'SOP_x'\nsource = 'otls/rig.hda'\n"
      "[[operators]]\nkind = { dso = {} }\ntype_name = 't'\ncategory = 'Lop'\n"
      "[operators.source]\n'windows-x86_64' = 'w.dll'\n'linux-x86_64' = 'l.so'\n"
      "[[operators]]\nkind = 'dso'\ntype_name = 't'\ncategory = 'c'\nsource = { 'any key' = 'p' }\n"
      "[[operators]]\nkind = 'dso'\ntype_name = 't'\ncategory = 'c'\nsource = {}\n"));
  ASSERT_TRUE(manifest);
  const auto& ops = manifest->operators;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0], (OperatorDecl{OperatorKind::Hda, "", "Sop", "Rig", "A/B", "SOP_x",
                                  OperatorSource{"otls/rig.hda"}}));
  EXPECT_EQ(ops[1].kind, OperatorKind::Dso);
  EXPECT_FALSE(ops[1].label || ops[1].tab_submenu || ops[1].icon);
  EXPECT_EQ(ops[1].source, (OperatorSource{OperatorSource::PerPlatform{
                               {"linux-x86_64", "l.so"}, {"windows-x86_64", "w.dll"}}}));
  EXPECT_EQ(ops[2].source, (OperatorSource{OperatorSource::PerPlatform{{"any key", "p"}}}));
  EXPECT_EQ(ops[3].source, (OperatorSource{OperatorSource::PerPlatform{}}));

  // By position: three required values suffice, an eighth element is ignored.
  auto arrays = read_ok(before_package("operators = [['hda', 'acme::rig::1.0', 'Sop'],\n"
                                       " ['dso', 't', 'c', 'l', 's', 'i', 'p.so', 'extra']]\n"));
  ASSERT_TRUE(arrays);
  ASSERT_EQ(arrays->operators.size(), 2u);
  EXPECT_EQ(arrays->operators[0], (OperatorDecl{OperatorKind::Hda, "acme::rig::1.0", "Sop"}));
  EXPECT_EQ(arrays->operators[1].source, OperatorSource{"p.so"});

  auto empty = read_ok(with_package(""));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->operators.empty());
}

TEST(OperatorsTest, Errors) {
  const std::string seven =
      "one of `kind`, `type_name`, `category`, `label`, `tab_submenu`, `icon`, `source`";
  const std::string mismatch = "data did not match any variant of untagged enum OperatorSource";
  const std::string op = "[[operators]]\nkind = 'hda'\ntype_name = 't'\ncategory = 'c'\n";
  const Case cases[] = {
      {"not an array",
       with_package("[operators]\nkind = 'hda'\n"),
       "invalid type: map, expected a sequence",
       "[operators]",
       {"operators"}},
      {"kind hdk",
       with_package("[[operators]]\nkind = 'hdk'\ntype_name = 't'\ncategory = 'c'\n"),
       "unknown variant `hdk`, expected `hda` or `dso`",
       "'hdk'",
       {"operators", "kind"}},
      {"kind HDA",
       with_package("[[operators]]\nkind = 'HDA'\ntype_name = 't'\ncategory = 'c'\n"),
       "unknown variant `HDA`, expected `hda` or `dso`",
       "'HDA'",
       {"operators", "kind"}},
      {"kind integer",
       with_package("[[operators]]\nkind = 1\ntype_name = 't'\ncategory = 'c'\n"),
       "wanted string or table",
       "1",
       {"operators", "kind"}},
      {"no category",
       with_package("[[operators]]\nkind = 'hda'\ntype_name = 't'\n"),
       "missing field `category`",
       "[[operators]]",
       {"operators"}},
      {"no kind nor category",
       with_package("[[operators]]\ntype_name = 't'\n"),
       "missing field `kind`",
       "[[operators]]",
       {"operators"}},
      {"eighth key",
       with_package("[[operators]]\nversion = '1'\n"),
       "unknown field `version`, expected " + seven,
       "version",
       {"operators"}},
      {"label not a string",
       with_package(op + "label = true\n"),
       "invalid type: boolean `true`, expected a string",
       "true",
       {"operators", "label"}},
      {"two elements",
       before_package("operators = [['hda', 't']]\n"),
       "invalid length 2, expected struct OperatorDecl with 7 elements",
       "['hda', 't']",
       {"operators"}},
      {"string element",
       before_package("operators = ['hda']\n"),
       "invalid type: string \"hda\", expected struct OperatorDecl",
       "'hda'",
       {"operators"}},
      {"source number value",
       with_package(op + "source = { 'linux-x86_64' = 1 }\n"),
       mismatch,
       "{ 'linux-x86_64' = 1 }",
       {"operators", "source"}},
      {"source array",
       with_package(op + "source = ['a.so']\n"),
       mismatch,
       "['a.so']",
       {"operators", "source"}},
      {"source number", with_package(op + "source = 3\n"), mismatch, "3", {"operators", "source"}},
      {"source boolean",
       with_package(op + "source = false\n"),
       mismatch,
       "false",
       {"operators", "source"}},
      {"source date-time",
       with_package(op + "source = 1979-05-27\n"),
       mismatch,
       "1979-05-27",
       {"operators", "source"}},
      // operators sorts before package, so its fault wins.
      {"before package",
       "[package]\npath = 'a/b'\n[[operators]]\nkind = 'x'\n",
       "unknown variant `x`, expected `hda` or `dso`",
       "'x'",
       {"operators", "kind"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

} // namespace
} // namespace zel::package
