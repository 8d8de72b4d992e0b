#include "desktop/houdini/symbols.hpp"

#include "base/archive/archive_builders.hpp"
#include "desktop/db/migration.hpp"
#include "sidefx_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

std::string bytes(const archive_test::Bytes& b) {
  return std::string(b.begin(), b.end());
}

archive_test::Bytes text(std::string_view s) {
  return archive_test::Bytes(s.begin(), s.end());
}

TEST(SymbolsEntryPath, KeepsEntriesInsideTheInstall) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bin/x.pdb", "bin/x.pdb"},
      {"/bin/x.pdb", "bin/x.pdb"},
      {R"(C:\bin\x.pdb)", "bin/x.pdb"},
      {R"(\\server\share\bin\x.pdb)", "bin/x.pdb"},
      {"bin/../lib/y.pdb", "lib/y.pdb"},
      {"./bin//x.pdb", "bin/x.pdb"},
      {"bin/", "bin"},
      {"../x.pdb", "-"},
      {"bin/../../x.pdb", "-"},
      {std::string("bin/a\0b", 7), "-"},
      {"/", "-"},
      {"", "-"},
  };
  for (const auto& [name, expected] : cases) {
    const auto path = symbols_entry_path(name);
    EXPECT_EQ(path ? path->generic_string() : "-", expected) << name;
  }
}

class SymbolsTest : public testing::SideFxTest {
protected:
  SymbolsTest() {
    EXPECT_TRUE(db::init_db().has_value());
    env.set("BF_HOUDINI_INSTALL_ROOT", (home.path() / "opt").string());
    env.set("BF_SIDEFX_LAUNCHER_CLI", (home.path() / "no-launcher").string());
    install = home.path() / "opt" / "hfs21.0.440";
    fs::create_directories(install / "bin");
    fs::create_directories(install / "toolkit/include/SYS");
    std::ofstream(install / "bin/houdini") << "";
    std::ofstream(install / "toolkit/include/SYS/SYS_Version.h")
        << "#define SYS_VERSION_FULL \"21.0.440\"\n";
  }
  std::string archive_name() const { return "houdini-21.0.440-linux_x86_64_gcc11.2-pdb.zip"; }
  fs::path install;
};

TEST_F(SymbolsTest, UnpacksIntoTheInstallAndRemovesTheArchive) {
  const auto zip = archive_test::build_zip({{"bin/a.pdb", text("A")},
                                            {"/bin/b.pdb", text("B"), 0},
                                            {"../evil.dll", text("E")},
                                            {"bin/", {}, 0}});
  sidefx.publish_installer("21.0", "440");
  sidefx.publish_symbols("21.0", "440", bytes(zip));
  ASSERT_TRUE(install_build_symbols(client, manager, "21.0", "440", std::nullopt, nullptr)) << "";
  EXPECT_EQ(fakes::read_file(install / "bin/a.pdb"), "A");
  EXPECT_EQ(fakes::read_file(install / "bin/b.pdb"), "B");
  EXPECT_FALSE(fs::exists(install.parent_path() / "evil.dll"));
  EXPECT_FALSE(fs::exists(install / "evil.dll"));
  EXPECT_FALSE(fs::exists(downloads() / archive_name()));
  EXPECT_EQ(
      log.messages(base::log::Level::Info, "brackenfold_desktop_lib::commands::sidefx::symbols"),
      (std::vector<std::string>{"Installed 2 debug-symbol files into " + install.string()}));
}

TEST_F(SymbolsTest, RefusalsAndFailures) {
  EXPECT_EQ(
      install_build_symbols(client, manager, "21.0", "", std::nullopt, nullptr).error().message,
      "version and build_number are required");
  EXPECT_EQ(
      install_build_symbols(client, manager, "21.0", "999", std::nullopt, nullptr).error().message,
      "No installed Houdini 21.0.999 found to add debug symbols to.");
  EXPECT_TRUE(cloud.requests().empty());

  sidefx.publish_installer("21.0", "440");
  EXPECT_EQ(
      install_build_symbols(client, manager, "21.0", "440", "personal", nullptr).error().message,
      "SideFX does not provide a debug-symbols package for this build/platform.");
  EXPECT_EQ(cloud.requests_to("/v1/houdini/download-url").at(0).target.find("organization"),
            std::string::npos);

  sidefx.publish_symbols("21.0", "440", "not a zip");
  EXPECT_TRUE(install_build_symbols(client, manager, "21.0", "440", std::nullopt, nullptr)
                  .error()
                  .message.starts_with("Failed to read symbols archive: "));
  EXPECT_TRUE(fs::exists(downloads() / archive_name()));

  cloud.answer("/files/houdini-21.0.440-pdb.zip", fakes::ScriptedAnswer{404, "", "text/plain"});
  EXPECT_EQ(
      install_build_symbols(client, manager, "21.0", "440", std::nullopt, nullptr).error().message,
      "Symbols download failed with status 404 Not Found");

  // A damaged entry fails its own file; what came before stays.
  auto zip = archive_test::build_zip(
      {{"bin/ok.pdb", text("ok"), 0}, {"bin/bad.pdb", text("bad"), 0, {}, 0, 0, 1234}});
  sidefx.publish_symbols("21.0", "440", bytes(zip));
  EXPECT_EQ(
      install_build_symbols(client, manager, "21.0", "440", std::nullopt, nullptr).error().message,
      "Failed to write " + (install / "bin/bad.pdb").string() + ": Invalid checksum");
  EXPECT_TRUE(fs::exists(install / "bin/ok.pdb"));
}

} // namespace
} // namespace desktop::houdini
