#include "desktop/houdini/install_version.hpp"

#include <gtest/gtest.h>

namespace desktop::houdini {
namespace {

TEST(InstallVersion, ParsesTheFirstRunOfDigitsAndDots) {
  struct Case {
    std::string text;
    std::optional<std::pair<std::string, std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"Houdini 20.5.370", {{"20.5.370", "370"}}},
      {"hfs20.5.370.1", {{"20.5.370.1", "370.1"}}},
      {"hfs20.5", {{"20.5", "5"}}},
      {"hfs20", {{"20", "20"}}},
      {"v.21.0.440.-py3", {{"21.0.440", "440"}}},
      {"Houdini", std::nullopt},
      {"hfs.", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_version_and_build(c.text);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->version, c.expected->first) << c.text;
      EXPECT_EQ(parsed->build, c.expected->second) << c.text;
    }
  }
}

TEST(InstallVersion, ReadsTheHeaderMarker) {
  EXPECT_EQ(header_version_from_text("x\n#define SYS_VERSION_FULL \" 20.5.370 \"\n"), "20.5.370");
  EXPECT_EQ(header_version_from_text("#define SYS_VERSION_FULL \"\""), std::nullopt);
  EXPECT_EQ(header_version_from_text("#define SYS_VERSION_FULL \"20.5"), std::nullopt);
  EXPECT_EQ(header_version_from_text("#define SYS_VERSION_FULL 20.5.370"), std::nullopt);
  EXPECT_EQ(header_version_from_text("#define SYS_VERSION_MAJOR \"20\""), std::nullopt);
}

TEST(InstallVersion, FolderWinsOnlyWhereItAgreesAndSaysMore) {
  EXPECT_EQ(choose_version("20.5.370.1", "20.5.370"), "20.5.370.1");
  EXPECT_EQ(choose_version("20.5", "20.5.370"), "20.5.370");
  EXPECT_EQ(choose_version("20.5.3701", "20.5.370"), "20.5.370");
  EXPECT_EQ(choose_version("20.5", std::nullopt), "20.5");
  EXPECT_EQ(choose_version(std::nullopt, "21.0.440"), "21.0.440");
  EXPECT_EQ(choose_version(std::nullopt, std::nullopt), std::nullopt);
}

TEST(InstallVersion, ComponentsSkipWhatIsNotANumber) {
  EXPECT_EQ(version_components("20.5.370"), (std::vector<std::uint64_t>{20, 5, 370}));
  EXPECT_EQ(version_components("+20..x.+.99999999999999999999.7"),
            (std::vector<std::uint64_t>{20, 7}));
}

HoudiniInstallation install(std::string version, bool valid = true) {
  HoudiniInstallation out;
  out.version = std::move(version);
  out.path = "/opt/hfs" + out.version;
  out.is_valid = valid;
  return out;
}

TEST(InstallVersion, PicksTheExactOrTheHighestOfAPrefix) {
  const std::vector<HoudiniInstallation> list = {install("20.5.300"), install("20.5.370"),
                                                 install("20.0.640"), install("21.0.1", false)};
  const auto pick = [&](std::string_view requested) -> std::string {
    const auto* found = find_installation_for_version(list, requested);
    return found ? found->version : "none";
  };
  EXPECT_EQ(pick("20.5"), "20.5.370");
  EXPECT_EQ(pick("20"), "20.5.370");
  EXPECT_EQ(pick("20.5.300"), "20.5.300");
  EXPECT_EQ(pick("21"), "none");
  EXPECT_EQ(pick("21.0.1"), "none");
  EXPECT_EQ(pick("20.5.37"), "none");

  // Equal components: the later one in discovery order.
  std::vector<HoudiniInstallation> twins = {install("20.5.370"), install("20.5.370")};
  twins[1].path = "/home/u/hfs20.5.370";
  EXPECT_EQ(find_installation_for_version(twins, "20.5")->path, "/home/u/hfs20.5.370");
}

} // namespace
} // namespace desktop::houdini
