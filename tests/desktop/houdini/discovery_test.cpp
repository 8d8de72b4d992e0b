#include "desktop/houdini/discovery.hpp"

#include "base/codec/json.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/houdini/executables.hpp"
#include "desktop/houdini/registry_roots.hpp"
#include "houdini_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;
using testing::make_houdini_tree;

class DiscoveryTest : public testing::HoudiniTest {
protected:
  std::vector<std::string> found() {
    std::vector<std::string> out;
    for (const auto& install : discover_houdini_installations())
      out.push_back(fs::path(install.path).filename().string() + "=" + install.version);
    return out;
  }
};

TEST_F(DiscoveryTest, FindsTheHostRootsInstallsWithTheirFields) {
  make_houdini_tree(opt / "hfs20.5.370", "20.5.370");
  make_houdini_tree(opt / "hfs20.5", std::nullopt);
  record("20.5.370_linux_x86_64_gcc11.2", "20.5.370");

  const auto installs = discover_houdini_installations();
  ASSERT_EQ(installs.size(), 2u);
  std::vector<std::string> json;
  for (const auto& install : installs)
    json.push_back(base::codec::write_compact(install));
  std::ranges::sort(json);
  const std::string root = fs::canonical(opt).string();
  EXPECT_EQ(json[0], R"({"version":"20.5","path":")" + root +
                         R"(/hfs20.5","buildNumber":"5","platform":"linux","isValid":true,)"
                         R"("managed":false,"symbolsPresent":null})");
  EXPECT_EQ(json[1], R"({"version":"20.5.370","path":")" + root +
                         R"(/hfs20.5.370","buildNumber":"370","platform":"linux","isValid":true,)"
                         R"("managed":true,"symbolsPresent":null})");
}

TEST_F(DiscoveryTest, NamesVersionsSourcesAndOrder) {
  make_houdini_tree(opt / "Houdini 20.5.370", "20.5.370");
  make_houdini_tree(opt / "hfs21.0.1", "21.0.440"); // the header wins
  make_houdini_tree(opt / "hfs20.0.1.5", "20.0.1"); // the folder agrees and says more
  make_houdini_tree(opt / "Tools", "19.5.1");       // not a Houdini name under the host root
  make_houdini_tree(opt / "Houdini", std::nullopt); // no version anywhere
  fs::create_directories(opt / "houdini-empty");    // no bin/houdini
  make_houdini_tree(user_root() / "hfs20.5.410", "20.5.410");

  // A search folder that is an install itself and holds installs, one of them a second way
  // to the host root's "Tools".
  const fs::path custom = home.path() / "custom";
  make_houdini_tree(custom, "19.0.1");
  make_houdini_tree(custom / "any-name", "18.5.1");
  fs::create_directory_symlink(opt / "Tools", custom / "tools-link");
  fs::create_directory_symlink(opt / "hfs21.0.1", custom / "again");
  ASSERT_TRUE(commands::set_houdini_search_paths({}, {custom.string(), opt.string()}).has_value());

  auto list = found();
  // Directory listing order is the file system's: compare the host root's part as a set.
  std::vector<std::string> host(list.begin(), list.begin() + 3);
  std::ranges::sort(host);
  EXPECT_EQ(host, (std::vector<std::string>{"Houdini 20.5.370=20.5.370", "hfs20.0.1.5=20.0.1.5",
                                            "hfs21.0.1=21.0.440"}));
  EXPECT_EQ(list[3], "hfs20.5.410=20.5.410");
  EXPECT_EQ(list[4], "custom=19.0.1");
  std::vector<std::string> children(list.begin() + 5, list.end());
  std::ranges::sort(children);
  EXPECT_EQ(children, (std::vector<std::string>{"Tools=19.5.1", "any-name=18.5.1"}));
}

TEST_F(DiscoveryTest, ValidatesOneFolder) {
  make_houdini_tree(home.path() / "hfs20.5", std::nullopt);
  make_houdini_tree(home.path() / "Houdini", std::nullopt);

  EXPECT_EQ(validate_houdini_installation("rel/x").error().message, "Path must be absolute: rel/x");
  const auto missing = validate_houdini_installation((home.path() / "gone").string());
  EXPECT_EQ(missing.error().code, ErrorCode::InternalError);
  EXPECT_TRUE(missing.error().message.starts_with("Path does not exist or is inaccessible: "));
  const auto plain = validate_houdini_installation((home.path() / "Houdini").string());
  EXPECT_EQ(plain.error().code, ErrorCode::HoudiniError);
  EXPECT_EQ(plain.error().message,
            "Not a Houdini installation: " + fs::canonical(home.path() / "Houdini").string());
  const auto valid = validate_houdini_installation((home.path() / "hfs20.5").string());
  ASSERT_TRUE(valid.has_value());
  EXPECT_EQ(valid->version, "20.5");
  EXPECT_EQ(valid->build_number, "5");
  EXPECT_FALSE(valid->managed);
}

TEST_F(DiscoveryTest, MarkingNeedsTheExactVersion) {
  make_houdini_tree(opt / "hfs20.5.370", "20.5.370");
  record("20.5_linux", "20.5");
  EXPECT_FALSE(discover_houdini_installations().at(0).managed);
  record("20.5.370_linux", "20.5.370");
  EXPECT_TRUE(discover_houdini_installations().at(0).managed);
}

TEST(RegistryRoots, ReadsHoudiniEntriesOnly) {
  const std::string icon =
      R"( "C:\Program Files\Side Effects Software\Houdini 20.5.370\bin\houdini.exe",0 )";
  EXPECT_EQ(install_root_from_uninstall_entry("Houdini 20.5.370", icon),
            R"(C:\Program Files\Side Effects Software\Houdini 20.5.370)");
  EXPECT_EQ(install_root_from_uninstall_entry("Houdini 21.0", R"(D:\H\BIN\HOUDINI.EXE\)"),
            R"(D:\H)");
  EXPECT_EQ(install_root_from_uninstall_entry("Houdini Launcher", icon), std::nullopt);
  EXPECT_EQ(install_root_from_uninstall_entry("Houdini ", icon), std::nullopt);
  EXPECT_EQ(install_root_from_uninstall_entry("Houdini 20.5", R"(C:\H\bin\hython.exe)"),
            std::nullopt);
  EXPECT_EQ(install_root_from_uninstall_entry("Houdini 20.5", R"(bin\houdini.exe)"), std::nullopt);
  EXPECT_EQ(install_root_from_uninstall_entry("Houdini 20.5", R"(C:\H\bin\houdini.exe,x)"),
            std::nullopt);
  EXPECT_EQ(strip_extended_length_prefix(R"(\\?\UNC\server\share\H)"), R"(\\server\share\H)");
  EXPECT_EQ(strip_extended_length_prefix(R"(\\?\C:\H)"), R"(C:\H)");
}

TEST(Executables, EditionsAndHython) {
  fakes::TempHome home;
  const fs::path root = home.path() / "hfs20.5.370";
  make_houdini_tree(root, "20.5.370", {"houdini"});
  EXPECT_EQ(executable_for_install(root, db::HoudiniEdition::Fx).value(), root / "bin/houdini");
  EXPECT_EQ(executable_for_install(root, db::HoudiniEdition::Auto).value(), root / "bin/houdini");
  EXPECT_EQ(executable_for_install(root, db::HoudiniEdition::Indie).error().message,
            "Houdini Indie launcher not found under " + (root / "bin").string() +
                ". Install it from the SideFX launcher, or pick a different edition.");
  EXPECT_EQ(hython_path(root).error().message, "Could not find hython for the Houdini install at " +
                                                   root.string() + " (looked for " +
                                                   (root / "bin/hython").string() + ")");
  make_houdini_tree(root, "20.5.370", {"hython", "houdinicore"});
  EXPECT_EQ(hython_path(root).value(), root / "bin/hython");
  EXPECT_EQ(executable_for_install(root, db::HoudiniEdition::Core).value(),
            root / "bin/houdinicore");
}

} // namespace
} // namespace desktop::houdini
