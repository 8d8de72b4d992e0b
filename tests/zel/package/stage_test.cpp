// The staging section: its records and maps, where errors inside the copied maps are reported,
// the layering of a build profile, and package-relative slash paths.
#include <gtest/gtest.h>

#include "manifest_cases.hpp"
#include "zel/package/stage.hpp"

namespace zel::package {
namespace {

using manifest_test::before_package;
using manifest_test::Case;
using manifest_test::expect_error;
using manifest_test::read_ok;
using manifest_test::with_package;

std::vector<std::string> keys_of(const auto& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map)
    keys.push_back(key);
  return keys;
}

TEST(StageTest, ReadsEveryField) {
  auto manifest = read_ok(with_package(
      "[stage]\noutput_dir = 'dist'\nprepack = ['build']\ninclude = ['otls/**', 'otls/**']\n"
      "exclude = ['*.tmp']\n"
      "[stage.platform.windows-x86_64]\nplace = [{ from = 'b/x.dll', to = 'dso/x.dll' }]\n"
      "[[stage.platform.linux-x86_64.place]]\nfrom = 'b/x.so'\nto = 'dso/x.so'\n"
      "[stage.platform.'not a platform']\n"
      "[stage.profile.release]\nprepack = ['opt']\n"
      "[stage.profile.debug]\ninclude = ['src/**']\n"
      "[stage.profile.debug.platform.linux-x86_64]\nplace = [['d.so', 'dso/d.so']]\n"));
  ASSERT_TRUE(manifest);
  const StageConfig& stage = manifest->stage;
  EXPECT_EQ(stage.output_dir, "dist");
  EXPECT_EQ(stage.prepack, std::vector<std::string>{"build"});
  EXPECT_EQ(stage.include, (std::vector<std::string>{"otls/**", "otls/**"}));
  EXPECT_EQ(stage.exclude, std::vector<std::string>{"*.tmp"});
  EXPECT_EQ(keys_of(stage.platform),
            (std::vector<std::string>{"linux-x86_64", "not a platform", "windows-x86_64"}));
  EXPECT_EQ(stage.platform.find("linux-x86_64")->place,
            (std::vector<PlaceRule>{{"b/x.so", "dso/x.so"}}));
  EXPECT_TRUE(stage.platform.find("not a platform")->place.empty());
  EXPECT_EQ(keys_of(stage.profile), (std::vector<std::string>{"debug", "release"}));
  EXPECT_EQ(stage.profile.find("debug")->platform.find("linux-x86_64")->place,
            (std::vector<PlaceRule>{{"d.so", "dso/d.so"}}));

  // Absent and empty give the empty configuration; the records may also be given by position.
  auto none = read_ok(with_package(""));
  auto empty = read_ok(with_package("[stage]\n[stage.platform.x]\nplace = []\n"));
  auto positional =
      read_ok(before_package("stage = ['out', ['b'], [], [], {}, { p = [[], ['i']] }]\n"));
  ASSERT_TRUE(none && empty && positional);
  EXPECT_EQ(none->stage, StageConfig{});
  EXPECT_EQ(empty->stage.platform.find("x")->place, std::vector<PlaceRule>{});
  EXPECT_EQ(positional->stage.prepack, std::vector<std::string>{"b"});
  EXPECT_EQ(positional->stage.profile.find("p")->include, std::vector<std::string>{"i"});
}

TEST(StageTest, Errors) {
  const Case cases[] = {
      {"not a table",
       before_package("stage = 'x'\n"),
       "invalid type: string \"x\", expected struct StageConfig",
       "'x'",
       {"stage"}},
      {"unknown key",
       with_package("[stage]\noutput = 'x'\n"),
       "unknown field `output`, expected one of `output_dir`, `prepack`, `include`, "
       "`exclude`, `platform`, `profile`",
       "output",
       {"stage"}},
      {"output_dir not a string",
       with_package("[stage]\noutput_dir = 1\n"),
       "invalid type: integer `1`, expected a string",
       "1",
       {"stage", "output_dir"}},
      {"include a string",
       with_package("[stage]\ninclude = 'otls'\n"),
       "invalid type: string \"otls\", expected a sequence",
       "'otls'",
       {"stage", "include"}},
      {"platform an array",
       with_package("[stage]\nplatform = []\n"),
       "invalid type: sequence, expected struct PlatformStaging",
       "[]",
       {"stage", "platform"}},
      {"profile a string",
       with_package("[stage]\nprofile = 'debug'\n"),
       "invalid type: string \"debug\", expected struct ProfileStaging",
       "'debug'",
       {"stage", "profile"}},
      // Inside the two maps an error is placed at the whole map.
      {"platform entry a string",
       with_package("[stage.platform]\nlinux = 'x'\n"),
       "invalid type: string \"x\", expected struct StagePlatformRules",
       "[stage.platform]",
       {"stage", "platform"}},
      {"platform entry key",
       with_package("[stage.platform.linux]\nplaces = []\n"),
       "unknown field `places`, expected `place`",
       "[stage.platform.linux]",
       {"stage", "platform"}},
      {"place a string",
       with_package("[stage.platform.linux]\nplace = 'x'\n"),
       "invalid type: string \"x\", expected a sequence",
       "[stage.platform.linux]",
       {"stage", "platform"}},
      {"rule without from",
       with_package("[[stage.platform.linux.place]]\nto = 'x'\n"),
       "missing field `from`",
       "[[stage.platform.linux.place]]",
       {"stage", "platform"}},
      {"rule without both",
       with_package("[stage.platform.linux]\nplace = [{}]\n"),
       "missing field `from`",
       "[stage.platform.linux]",
       {"stage", "platform"}},
      {"rule third key",
       with_package("[[stage.platform.linux.place]]\nfrom = 'a'\nto = 'b'\nmode = 'x'\n"),
       "unknown field `mode`, expected `from` or `to`",
       "[[stage.platform.linux.place]]",
       {"stage", "platform"}},
      {"rule a string",
       with_package("[stage.platform.linux]\nplace = ['a']\n"),
       "invalid type: string \"a\", expected struct PlaceRule",
       "[stage.platform.linux]",
       {"stage", "platform"}},
      {"rule one element",
       with_package("[stage.platform.linux]\nplace = [['a']]\n"),
       "invalid length 1, expected struct PlaceRule with 2 elements",
       "[stage.platform.linux]",
       {"stage", "platform"}},
      {"rule three elements",
       with_package("[stage.platform.linux]\nplace = [['a', 'b', 'c']]\n"),
       "invalid length 3, expected 2 elements in sequence",
       "[stage.platform.linux]",
       {"stage", "platform"}},
      {"profile prepack",
       with_package("[stage.profile.debug]\nprepack = 'build'\n"),
       "invalid type: string \"build\", expected a sequence",
       "[stage.profile.debug]",
       {"stage", "profile"}},
      {"profile key",
       with_package("[stage.profile.debug]\noutput_dir = 'x'\n"),
       "unknown field `output_dir`, expected one of `prepack`, `include`, `exclude`, "
       "`platform`",
       "[stage.profile.debug]",
       {"stage", "profile"}},
      {"profile a number",
       with_package("[stage.profile]\ndebug = 1\n"),
       "invalid type: integer `1`, expected struct StageProfileRules",
       "[stage.profile]",
       {"stage", "profile"}},
      {"profile platform an array",
       with_package("[stage.profile.debug]\nplatform = []\n"),
       "invalid type: sequence, expected struct PlatformStaging",
       "[stage.profile.debug]",
       {"stage", "profile"}},
      // A number no copy can hold is reported where it stands.
      {"huge integer",
       with_package("[stage.profile.debug]\nn = 99999999999999999999\n"),
       "invalid type: integer `99999999999999999999` as i128, expected any value",
       "99999999999999999999",
       {"stage", "profile", "debug", "n"}},
  };
  for (const auto& c : cases)
    expect_error(c);
}

TEST(StageTest, LayeringAProfile) {
  StageConfig base;
  base.output_dir = "dist";
  base.prepack = {"build"};
  base.include = {"A"};
  base.exclude = {"x"};
  base.platform.insert_or_assign("windows-x86_64", {{{"w", "1"}}});
  StageProfileRules release;
  release.prepack = {"opt", "strip"};
  release.include = {"B", "A"};
  release.platform.insert_or_assign("windows-x86_64", {{{"w", "2"}}});
  release.platform.insert_or_assign("linux-x86_64", {{{"l", "1"}}});
  release.platform.insert_or_assign("macos-x86_64", {});
  base.profile.insert_or_assign("release", release);
  base.profile.insert_or_assign("debug", StageProfileRules{});
  const StageConfig input = base;

  StageConfig layered = apply_stage_profile(base, "release");
  EXPECT_EQ(layered.output_dir, "dist");
  EXPECT_EQ(layered.prepack, (std::vector<std::string>{"opt", "strip"}));
  EXPECT_EQ(layered.include, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(layered.exclude, std::vector<std::string>{"x"});
  EXPECT_EQ(keys_of(layered.platform),
            (std::vector<std::string>{"windows-x86_64", "linux-x86_64", "macos-x86_64"}));
  EXPECT_EQ(layered.platform.find("windows-x86_64")->place,
            (std::vector<PlaceRule>{{"w", "1"}, {"w", "2"}}));
  EXPECT_TRUE(layered.profile.empty());
  EXPECT_EQ(apply_stage_profile(layered, "release"), layered);
  EXPECT_EQ(base, input);

  // An empty profile prepack keeps the base list; an unknown name, or one differing in case,
  // gives the base without profiles.
  EXPECT_EQ(apply_stage_profile(base, "debug").prepack, std::vector<std::string>{"build"});
  StageConfig without = input;
  without.profile.clear();
  EXPECT_EQ(apply_stage_profile(base, "Release"), without);
  EXPECT_EQ(apply_stage_profile(base, "nightly"), without);
}

TEST(StageTest, SlashPaths) {
  EXPECT_EQ(path_to_slash_string("otls/tool.hda"), "otls/tool.hda");
  EXPECT_EQ(path_to_slash_string("./otls/x"), "otls/x");
  EXPECT_EQ(path_to_slash_string("a/../b/"), "a/b");
  EXPECT_EQ(path_to_slash_string("/pkg/otls/tool.hda"), "pkg/otls/tool.hda");
  EXPECT_EQ(path_to_slash_string("."), "");
  EXPECT_EQ(path_to_slash_string("/"), "");
  EXPECT_EQ(path_to_slash_string(std::string("a/b\xff"
                                             "c")),
            "a/b\xEF\xBF\xBD"
            "c");
}

} // namespace
} // namespace zel::package
