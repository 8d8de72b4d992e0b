#include "desktop/packages/package_spec.hpp"
#include "desktop/projects/bf_install_state.hpp"

#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/temp_home.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::projects {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::bf_install_state";

Project project(Names packages, Names disabled = {}, bool include_default = false) {
  Project p;
  p.id = "p1";
  p.package_ids = std::move(packages);
  p.disabled_package_ids = std::move(disabled);
  p.include_default_package = include_default;
  return p;
}

TEST(BfInstallState, LoadsWhatItCanAndWarnsOfCorruptFiles) {
  fakes::TempHome home;
  fakes::CapturingLog log;
  const fs::path dir = home.path();
  const auto load_text = [&](const std::string& text) {
    std::ofstream(dir / ".bf_install_state.json", std::ios::trunc) << text;
    return load_bf_install_state(dir);
  };
  EXPECT_EQ(load_bf_install_state(dir), BfInstallState{});
  EXPECT_TRUE(log.messages(base::log::Level::Warn, kTarget).empty());

  EXPECT_EQ(load_text(R"({"installed":["a/b"]})"), (BfInstallState{{"a/b"}, {}}));
  EXPECT_EQ(load_text(R"({"installed":["a"],"enabled":["a"],"extra":3})"),
            (BfInstallState{{"a"}, {"a"}}));
  std::size_t expected_warnings = 0;
  // The file is an object; the positional array form of a record is no state here.
  for (const std::string corrupt : {R"({"installed":[],"installed":[]})", R"({"installed":[]} 1)",
                                    "", R"({"installed":"a"})", "null", R"([["a"],["a"]])", "[]"}) {
    EXPECT_EQ(load_text(corrupt), BfInstallState{}) << corrupt;
    EXPECT_EQ(log.messages(base::log::Level::Warn, kTarget).size(), ++expected_warnings) << corrupt;
  }
  const auto warnings = log.messages(base::log::Level::Warn, kTarget);
  ASSERT_EQ(warnings.size(), 7u);
  EXPECT_TRUE(warnings[0].starts_with("Corrupt bf_install state at " +
                                      (dir / ".bf_install_state.json").string() + " ("))
      << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with("); treating as empty"));
  EXPECT_EQ(warnings[5], "Corrupt bf_install state at " +
                             (dir / ".bf_install_state.json").string() +
                             " (invalid type: sequence, expected struct BfInstallState at line 1 "
                             "column 0); treating as empty");
}

TEST(BfInstallState, SavesPrettyWithoutATrailingLineEnd) {
  fakes::TempHome home;
  save_bf_install_state(home.path(), {{"a/b"}, {}});
  EXPECT_EQ(fakes::read_file(home.path() / ".bf_install_state.json"),
            "{\n  \"installed\": [\n    \"a/b\"\n  ],\n  \"enabled\": []\n}");
  EXPECT_EQ(load_bf_install_state(home.path()), (BfInstallState{{"a/b"}, {}}));
}

TEST(BfInstallState, SavingIntoAMissingFolderFailsWithAWarning) {
  fakes::TempHome home;
  fakes::CapturingLog log;
  const fs::path gone = home.path() / "gone";
  save_bf_install_state(gone, {{"a/b"}, {}});
  EXPECT_FALSE(fs::exists(gone));
  const auto warnings = log.messages(base::log::Level::Warn, kTarget);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Failed to persist bf_install state to " +
                                      (gone / ".bf_install_state.json").string() + ": "))
      << warnings[0];
}

TEST(BfInstallState, EnabledSpecsAndTheDefaultPackage) {
  EXPECT_EQ(packages::with_default_package({"a/b"}, true),
            (Names{"brackenfold/brackenfold", "a/b"}));
  EXPECT_EQ(packages::with_default_package({"a/b", "brackenfold/brackenfold@1.0.0"}, true),
            (Names{"a/b", "brackenfold/brackenfold@1.0.0"}));
  EXPECT_EQ(packages::with_default_package({"a/b"}, false), (Names{"a/b"}));
  EXPECT_EQ(enabled_package_specs(project({"a/b@1.2.0", "c/d@2.0.0", "e/f"}, {"a/b", "c/d@1.0.0"})),
            (Names{"e/f"}));
  EXPECT_EQ(enabled_package_specs(project({"a/b"}, {}, true)),
            (Names{"brackenfold/brackenfold", "a/b"}));
}

TEST(BfInstallState, DiffsAndAdvancesTheState) {
  const BfInstallState saved{{"a", "b", "c"}, {"a", "c"}};
  const auto diff = diff_install_state(project({"a", "b", "d"}, {"a"}), saved);
  EXPECT_EQ(diff, (InstallStateDiff{{"a"}, {"b"}, {"c"}, {}, {"d"}, {}}));
  EXPECT_EQ(next_install_state(saved, diff, {"d"}), (BfInstallState{{"a", "b", "d"}, {"b", "d"}}));
  // A failed install hook leaves the package out, so that it counts as new next time.
  EXPECT_EQ(next_install_state(saved, diff, {}), (BfInstallState{{"a", "b"}, {"b"}}));

  const auto first = diff_install_state(project({"x@1.0.0", "y"}, {"y"}, true), {});
  EXPECT_EQ(first.added_enabled, (Names{"brackenfold/brackenfold", "x"}));
  EXPECT_EQ(first.added_disabled, (Names{"y"}));
  EXPECT_EQ(next_install_state({}, first, {"x", "brackenfold/brackenfold", "x"}),
            (BfInstallState{{"x", "brackenfold/brackenfold"}, {"x", "brackenfold/brackenfold"}}));

  const auto removed = diff_install_state(project({}), {{"p", "q"}, {"q"}});
  EXPECT_EQ(removed.removed_enabled, (Names{"q"}));
  EXPECT_EQ(removed.removed_disabled, (Names{"p"}));
  EXPECT_EQ(next_install_state({{"p", "q"}, {"q"}}, removed, {}), BfInstallState{});
}

TEST(BfInstallState, HooksFollowTheProjectsOrderThenTheNamesItDropped) {
  EXPECT_EQ(
      hook_order(project({"z/z@1.0.0", "a/a", "m/m"}, {"a/a"}, true), {{"q/q", "a/a", "b/b"}, {}}),
      (Names{"brackenfold/brackenfold", "z/z", "a/a", "m/m", "q/q", "b/b"}));
}

} // namespace
} // namespace desktop::projects
