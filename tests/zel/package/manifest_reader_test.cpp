// The manifest reader end to end, from text: each case names the message, the text the error
// points at, and its key path.
#include <gtest/gtest.h>

#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_read.hpp"
#include "manifest_cases.hpp"
#include "zel/package/manifest.hpp"

namespace zel::package {
namespace {

using manifest_test::Case;
using manifest_test::expect_error;
using manifest_test::kPackage;
using manifest_test::with_package;

constexpr std::string_view kTwelve =
    "one of `path`, `name`, `version`, `description`, `authors`, `license`, `readme`, "
    "`homepage`, `repository`, `documentation`, `keywords`, `categories`";
constexpr std::string_view kNine =
    "one of `package`, `compat`, `stage`, `registries`, `dependencies`, `python_dependencies`, "
    "`runtime`, `scripts`, `operators`";
constexpr std::string_view kPlatformMessage =
    "unknown platform '{}'; expected one of: linux-x86_64, linux-aarch64, macos-x86_64, "
    "macos-aarch64, windows-x86_64, windows-aarch64, universal";

std::string platform_message(std::string_view id) {
  std::string out(kPlatformMessage);
  out.replace(out.find("{}"), 2, id);
  return out;
}

TEST(ManifestReaderTest, MinimalManifestTakesEveryDefault) {
  auto manifest = read_manifest_text(kPackage);
  ASSERT_TRUE(manifest) << manifest.error().message;
  const PackageInfo& info = manifest->package;
  EXPECT_EQ(info.path.text(), "acme/rig");
  EXPECT_EQ(info.name, "Rig");
  EXPECT_EQ(info.version, "1.0");
  EXPECT_FALSE(info.description || info.license || info.readme || info.homepage ||
               info.repository || info.documentation);
  EXPECT_TRUE(info.authors.empty() && info.keywords.empty() && info.categories.empty());
  EXPECT_EQ(manifest->compat, CompatConfig{});
  EXPECT_EQ(manifest_houdini_lower_bound(manifest->compat), std::nullopt);

  EXPECT_EQ(manifest->stage, StageConfig{});
  EXPECT_TRUE(manifest->registries.empty() && manifest->dependencies.empty() &&
              manifest->python_dependencies.empty() && manifest->runtime.empty() &&
              manifest->scripts.entries.empty() && manifest->operators.empty());

  // An empty [compat] is the same as none; so are the other sections left empty.
  auto empty_sections = read_manifest_text(
      "registries = []\noperators = []\n" +
      with_package("[compat]\n[stage]\n[dependencies]\n[python_dependencies]\n[runtime]\n"
                   "[scripts]\n"));
  ASSERT_TRUE(empty_sections) << empty_sections.error().message;
  EXPECT_EQ(*empty_sections, *manifest);
}

TEST(ManifestReaderTest, ReadsEveryPackageAndCompatField) {
  auto manifest = read_manifest_text(
      "[package]\npath = 'a--b/0'\nname = ''\nversion = 'latest'\ndescription = ''\n"
      "authors = ['x', 'x']\nlicense = 'MIT'\nreadme = 'r'\nhomepage = 'h'\nrepository = 'g'\n"
      "documentation = 'd'\nkeywords = []\ncategories = ['c']\n"
      "[compat]\nhoudini = ' ^21 '\nplatforms = ['windows-x86_64', 'linux-x86_64', "
      "'windows-x86_64']\n");
  ASSERT_TRUE(manifest) << manifest.error().message;
  const PackageInfo& info = manifest->package;
  EXPECT_EQ(info.name, "");
  EXPECT_EQ(info.version, "latest");
  EXPECT_EQ(info.description, "");
  EXPECT_EQ(info.authors, (std::vector<std::string>{"x", "x"}));
  EXPECT_EQ(info.documentation, "d");
  EXPECT_EQ(info.categories, (std::vector<std::string>{"c"}));
  ASSERT_TRUE(manifest->compat.houdini);
  EXPECT_EQ(manifest->compat.houdini->text(), " ^21 ");
  EXPECT_EQ(manifest->compat.platforms,
            (std::vector{PackagePlatform::WindowsX86_64, PackagePlatform::LinuxX86_64,
                         PackagePlatform::WindowsX86_64}));
  EXPECT_EQ(manifest_houdini_lower_bound(manifest->compat), "21");
}

TEST(ManifestReaderTest, AnyTomlFormOfTheSameTreeReadsTheSame) {
  auto header = read_manifest_text(with_package("[compat]\nhoudini = '^21'\n"));
  auto inline_table = read_manifest_text("package = { path = 'acme/rig', name = 'Rig', version = "
                                         "'1.0' }\ncompat = { houdini = '^21' }\n");
  auto dotted = read_manifest_text(
      "package.path = 'acme/rig'\npackage.name = 'Rig'\npackage.version = '1.0'\n"
      "compat.houdini = '^21'\n");
  auto positional =
      read_manifest_text("package = ['acme/rig', 'Rig', '1.0']\ncompat = ['^21', [], 'ignored']\n");
  ASSERT_TRUE(header && inline_table && dotted && positional);
  EXPECT_EQ(*inline_table, *header);
  EXPECT_EQ(*dotted, *header);
  EXPECT_EQ(*positional, *header);
  EXPECT_TRUE(read_manifest_text("compat = []\n" + std::string(kPackage)));
  // Elements past the last field are not read.
  EXPECT_TRUE(read_manifest_text(
      "package = ['a/b', 'n', 'v', 'd', [], 'l', 'r', 'h', 'g', 'o', [], [], 5, 6]\n"));
}

TEST(ManifestReaderTest, DocumentErrors) {
  std::string deep_key = "package";
  for (int i = 1; i < 20'000; ++i)
    deep_key += ".a";
  const Case cases[] = {
      // A downloaded package may carry it: refused by depth, never a crash.
      {"dotted key of 20,000 parts",
       deep_key + " = 1\n",
       "document nested deeper than 128 levels",
       "",
       {}},
      {"empty file", "", "missing field `package`", "", {}},
      {"no package",
       "[compat]\nhoudini = '^21'\n",
       "missing field `package`",
       "[compat]\nhoudini = '^21'\n",
       {}},
      {"unknown table",
       with_package("[env]\n"),
       "unknown field `env`, expected " + std::string(kNine),
       "env",
       {}},
      {"capital letter",
       "[Package]\n",
       "unknown field `Package`, expected " + std::string(kNine),
       "Package",
       {}},
      // compat sorts before package, so its fault wins over the missing [package].
      {"compat before missing package",
       "[compat]\nhoudini = 'latest'\n",
       "invalid houdini version requirement: latest",
       "'latest'",
       {"compat", "houdini"}},
      {"compat before package fault",
       "[package]\npath = 'acme/rig'\nversion = '1'\n[compat]\nplatforms = ['win']\n",
       platform_message("win"),
       "['win']",
       {"compat", "platforms"}},
      {"compat before unknown zzz",
       "zzz = 1\n[compat]\nhoudini = ''\n",
       "invalid houdini version requirement: ",
       "''",
       {"compat", "houdini"}},
      {"unknown alpha before compat",
       "alpha = 1\n[compat]\nhoudini = ''\n",
       "unknown field `alpha`, expected " + std::string(kNine),
       "alpha",
       {}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

TEST(ManifestReaderTest, PackageSectionErrors) {
  const Case cases[] = {
      {"unknown key",
       with_package("edition = '2021'\n"),
       "unknown field `edition`, expected " + std::string(kTwelve),
       "edition",
       {"package"}},
      {"capital N",
       "[package]\npath = 'a/b'\nName = 'x'\nversion = '1'\n",
       "unknown field `Name`, expected " + std::string(kTwelve),
       "Name",
       {"package"}},
      {"missing name and version",
       "[package]\npath = 'a/b'\n",
       "missing field `name`",
       "[package]",
       {"package"}},
      {"missing path and name",
       "[package]\nversion = '1'\n",
       "missing field `path`",
       "[package]",
       {"package"}},
      {"upper case sorts first",
       with_package("zeta = 1\nAlpha = 2\n"),
       "unknown field `Alpha`, expected " + std::string(kTwelve),
       "Alpha",
       {"package"}},
      {"unknown key before missing",
       "[package]\npath = 'a/b'\nname = 'n'\nbogus = 1\n",
       "unknown field `bogus`, expected " + std::string(kTwelve),
       "bogus",
       {"package"}},
      // A faulty present key is reported before absent keys are looked for.
      {"bad path, missing name",
       "[package]\npath = 'Acme/Rig'\nversion = '1'\n",
       "'Acme' in package path 'Acme/Rig' must be lowercase ASCII alphanumeric or hyphens, with "
       "no leading or trailing hyphen",
       "'Acme/Rig'",
       {"package", "path"}},
      {"no slash",
       "[package]\npath = 'studio'\nname = 'n'\nversion = '1'\n",
       "package path 'studio' must be in 'creator/slug' form (one '/' separator)",
       "'studio'",
       {"package", "path"}},
      {"empty path",
       "[package]\npath = ''\nname = 'n'\nversion = '1'\n",
       "package path cannot be empty",
       "''",
       {"package", "path"}},
      {"alias sorts before path",
       "[package]\npath = 'x'\nalias = 'y'\n",
       "unknown field `alias`, expected " + std::string(kTwelve),
       "alias",
       {"package"}},
      {"path sorts before zone",
       "[package]\npath = 'x'\nzone = 'y'\n",
       "package path 'x' must be in 'creator/slug' form (one '/' separator)",
       "'x'",
       {"package", "path"}},
      {"path sorts before platforms",
       "[package]\npath = 'x'\nplatforms = []\n",
       "package path 'x' must be in 'creator/slug' form (one '/' separator)",
       "'x'",
       {"package", "path"}},
      {"version integer",
       "[package]\npath = 'a/b'\nname = 'n'\nversion = 1\n",
       "invalid type: integer `1`, expected a string",
       "1",
       {"package", "version"}},
      {"authors string",
       with_package("authors = \"a\\\"b\"\n"),
       "invalid type: string \"a\\\"b\", expected a sequence",
       "\"a\\\"b\"",
       {"package", "authors"}},
      {"keywords element",
       with_package("keywords = ['a', 3]\n"),
       "invalid type: integer `3`, expected a string",
       "3",
       {"package", "keywords"}},
      {"package string",
       "package = 'x'\n",
       "invalid type: string \"x\", expected struct PackageInfo",
       "'x'",
       {"package"}},
      {"package integer",
       "package = 5\n",
       "invalid type: integer `5`, expected struct PackageInfo",
       "5",
       {"package"}},
      {"package datetime",
       "package = 1979-05-27T07:32:00Z\n",
       "unknown field `$__toml_private_datetime`, expected " + std::string(kTwelve),
       "1979-05-27T07:32:00Z",
       {"package"}},
      {"package two elements",
       "package = ['acme/rig', 'Rig']\n",
       "invalid length 2, expected struct PackageInfo with 12 elements",
       "['acme/rig', 'Rig']",
       {"package"}},
      {"package empty array",
       "package = []\n",
       "invalid length 0, expected struct PackageInfo with 12 elements",
       "[]",
       {"package"}},
      {"positional element fault",
       "package = ['acme/rig', 'Rig', 3]\n",
       "invalid type: integer `3`, expected a string",
       "3",
       {"package"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

TEST(ManifestReaderTest, CompatSectionErrors) {
  const Case cases[] = {
      {"empty requirement",
       with_package("[compat]\nhoudini = ''\n"),
       "invalid houdini version requirement: ",
       "''",
       {"compat", "houdini"}},
      {"blank requirement",
       with_package("[compat]\nhoudini = '  '\n"),
       "invalid houdini version requirement:   ",
       "'  '",
       {"compat", "houdini"}},
      {"word",
       with_package("[compat]\nhoudini = 'latest'\n"),
       "invalid houdini version requirement: latest",
       "'latest'",
       {"compat", "houdini"}},
      {"integer",
       with_package("[compat]\nhoudini = 21\n"),
       "invalid type: integer `21`, expected a string",
       "21",
       {"compat", "houdini"}},
      {"capital platform",
       with_package("[compat]\nplatforms = ['universal', 'Windows-x86_64']\n"),
       platform_message("Windows-x86_64"),
       "['universal', 'Windows-x86_64']",
       {"compat", "platforms"}},
      {"platform element type",
       with_package("[compat]\nplatforms = ['universal', 7]\n"),
       "invalid type: integer `7`, expected a string",
       "7",
       {"compat", "platforms"}},
      {"platforms string",
       with_package("[compat]\nplatforms = 'universal'\n"),
       "invalid type: string \"universal\", expected a sequence",
       "'universal'",
       {"compat", "platforms"}},
      {"unknown key",
       with_package("[compat]\nhoudini_max = '22'\n"),
       "unknown field `houdini_max`, expected `houdini` or `platforms`",
       "houdini_max",
       {"compat"}},
      {"compat string",
       "compat = 'x'\n" + std::string(kPackage),
       "invalid type: string \"x\", expected struct CompatConfig",
       "'x'",
       {"compat"}},
      {"compat datetime",
       "compat = 2024-01-01\n" + std::string(kPackage),
       "unknown field `$__toml_private_datetime`, expected `houdini` or `platforms`",
       "2024-01-01",
       {"compat"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

TEST(ManifestReaderTest, TheRootMayBeGivenByPosition) {
  auto empty_list = base::toml::parse_toml("v = []\n");
  ASSERT_TRUE(empty_list);
  auto empty = de_package_manifest(*empty_list->find("v"));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message,
            "invalid length 0, expected struct PackageManifest with 9 elements");

  auto package = base::toml::parse_toml("v = [['acme/rig', 'Rig', '1.0']]\n");
  ASSERT_TRUE(package);
  auto one = de_package_manifest(*package->find("v"));
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_EQ(one->package.path.text(), "acme/rig");
  // Empty sections of the right shapes (the two lists as arrays) take the defaults, and an
  // element past the ninth is ignored.
  std::string elements = "['acme/rig', 'Rig', '1.0']";
  for (int i = 1; i < 10; ++i)
    elements += i == 3 || i == 8 ? ", []" : ", {}";
  auto root = base::toml::parse_toml("v = [" + elements + "]\n");
  ASSERT_TRUE(root);
  auto all = de_package_manifest(*root->find("v"));
  ASSERT_TRUE(all) << all.error().message;
  EXPECT_EQ(*all, *one);
}

TEST(ManifestReaderTest, NumbersAndDatetimesInTheWrongPlace) {
  const std::string rest = "version = '1'\npath = 'a/b'\n";
  const Case cases[] = {
      {"float",
       "[package]\nname = 1.0\n" + rest,
       "invalid type: floating point `1.0`, expected a string",
       "1.0",
       {"package", "name"}},
      {"float exponent",
       "[package]\nname = 1e3\n" + rest,
       "invalid type: floating point `1000.0`, expected a string",
       "1e3",
       {"package", "name"}},
      {"boolean",
       "[package]\nname = true\n" + rest,
       "invalid type: boolean `true`, expected a string",
       "true",
       {"package", "name"}},
      {"array",
       "[package]\nname = []\n" + rest,
       "invalid type: sequence, expected a string",
       "[]",
       {"package", "name"}},
      {"table",
       "[package]\nname = {}\n" + rest,
       "invalid type: map, expected a string",
       "{}",
       {"package", "name"}},
      {"datetime as string",
       "[package]\nname = 1979-05-27T07:32:00Z\n" + rest,
       "invalid type: map, expected a string",
       "1979-05-27T07:32:00Z",
       {"package", "name"}},
      {"datetime as list",
       "[package]\nauthors = 07:32:00\nname = 'n'\n" + rest,
       "invalid type: map, expected a sequence",
       "07:32:00",
       {"package", "authors"}},
      {"above i64",
       "[package]\nname = 9223372036854775808\n" + rest,
       "invalid type: integer `9223372036854775808`, expected a string",
       "9223372036854775808",
       {"package", "name"}},
      {"two to the 64",
       "[package]\nname = 18_446_744_073_709_551_616\n" + rest,
       "invalid type: integer `18446744073709551616` as i128, expected a string",
       "18_446_744_073_709_551_616",
       {"package", "name"}},
      {"above i128",
       "[package]\nname = 0xffffffffffffffffffffffffffffffff\n" + rest,
       "invalid type: integer `340282366920938463463374607431768211455` as u128, expected a string",
       "0xffffffffffffffffffffffffffffffff",
       {"package", "name"}},
      {"negative i128",
       "[package]\nname = -170141183460469231731687303715884105728\n" + rest,
       "invalid type: integer `-170141183460469231731687303715884105728` as i128, expected a "
       "string",
       "-170141183460469231731687303715884105728",
       {"package", "name"}},
      {"above u128",
       "[package]\nname = 340282366920938463463374607431768211456\n" + rest,
       "integer number overflowed",
       "340282366920938463463374607431768211456",
       {"package", "name"}},
      {"float overflow",
       "[package]\nname = 1e400\n" + rest,
       "floating-point number overflowed",
       "1e400",
       {"package", "name"}},
      {"big integer in a list",
       "[package]\nkeywords = ['a', 99999999999999999999999]\n" + rest,
       "invalid type: integer `99999999999999999999999` as i128, expected a string",
       "99999999999999999999999",
       {"package", "keywords"}},
      {"big integer for a list",
       "[package]\nkeywords = 99999999999999999999999\n" + rest,
       "invalid type: integer `99999999999999999999999` as i128, expected a sequence",
       "99999999999999999999999",
       {"package", "keywords"}},
      {"big integer for a record",
       "package = 99999999999999999999999\n",
       "invalid type: integer `99999999999999999999999` as i128, expected struct PackageInfo",
       "99999999999999999999999",
       {"package"}},
      {"control characters",
       "[package]\nname = \"a\\u0001\\t\\\\\"\n" + rest,
       "invalid type: string \"a\\u{1}\\t\\\\\", expected a sequence",
       "\"a\\u0001\\t\\\\\"",
       {"package", "authors"}},
  };
  for (const auto& c : cases) {
    if (c.name == "control characters") {
      // The same string, but where a list is wanted.
      Case list = c;
      list.text = "[package]\nauthors = \"a\\u0001\\t\\\\\"\nname = 'n'\n" + rest;
      expect_error(list);
      continue;
    }
    expect_error(c);
  }
}

} // namespace
} // namespace zel::package
