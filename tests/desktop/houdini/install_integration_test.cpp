#include "desktop/houdini/install.hpp"

#include "desktop/db/migration.hpp"
#include "desktop/houdini/discovery.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/program_in_folder.hpp"
#include "sidefx_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

class InstallTest : public testing::SideFxTest {
protected:
  InstallTest() {
    EXPECT_TRUE(db::init_db().has_value());
    env.set("BF_HOUDINI_INSTALL_ROOT", (home.path() / "opt").string());
    env.set("BF_SIDEFX_LAUNCHER_CLI", (home.path() / "no-launcher").string());
    fs::create_directories(home.path() / "tmp");
    env.set("TMPDIR", (home.path() / "tmp").string());
  }
  fs::path archive(const std::string& full) {
    const fs::path path = home.path() / ("houdini-" + full + "-linux_x86_64_gcc11.2.tar.gz");
    std::ofstream(path, std::ios::binary) << sidefx.installer_archive(full);
    return path;
  }
  fs::path user_root() const { return home.path() / ".brackenfold" / "houdini"; }
};

TEST_F(InstallTest, InstallsIntoTheUsersFolderAndRecordsIt) {
  const fs::path calls = home.path() / "calls";
  env.set("BF_FAKE_INSTALLER_CALLS", calls.string());
  const fs::path installer = archive("20.5.410");
  ASSERT_TRUE(install_houdini_build(installer, "20.5.410", "410", recorder("houdini-20.5-410")));
  const fs::path target = user_root() / "hfs20.5.410";
  // Nothing is elevated on this system: the message says who runs the installer and where to.
  EXPECT_EQ(reports(), (std::vector<std::string>{
                           "houdini-20.5-410:installing 0 0/0 Running Houdini installer as your "
                           "user into " +
                               target.string() + " (may take 5-15 minutes)...",
                           "houdini-20.5-410:install_complete 100 0/0 Installation complete"}));
  EXPECT_TRUE(fs::exists(target / "bin/houdini"));
  EXPECT_TRUE(fakes::read_file(calls).starts_with("--auto-install --accept-EULA 2021-10-13 "));
  EXPECT_TRUE(fakes::read_file(calls).ends_with(" " + target.string() + "\n"));

  // The command records the install with its full version; discovery knows it as managed.
  fs::remove_all(target);
  ASSERT_TRUE(install_managed_build(installer.string(), true, "20.5.410", "410", recorder("d")));
  const auto installs = discover_houdini_installations();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].version, "20.5.410");
  EXPECT_TRUE(installs[0].managed);
  // Nothing of the run is left in the temporary folder.
  EXPECT_TRUE(fs::is_empty(home.path() / "tmp"));
}

TEST_F(InstallTest, ChecksBeforeRunning) {
  const fs::path installer = archive("20.5.410");
  EXPECT_EQ(install_managed_build("/missing.tar.gz", false, "", "", recorder("d")).error().message,
            "EULA must be accepted to install Houdini");
  EXPECT_EQ(install_managed_build("/missing.tar.gz", true, "", "", recorder("d")).error().message,
            "Installer file not found: /missing.tar.gz");
  const fs::path exe = home.path() / "houdini.exe";
  std::ofstream(exe) << "MZ";
  EXPECT_EQ(install_managed_build(exe.string(), true, "", "", recorder("d")).error().message,
            "Expected a .tar.gz file, got: .exe");
  const fs::path bare = home.path() / "installer";
  std::ofstream(bare) << "x";
  EXPECT_EQ(install_managed_build(bare.string(), true, "", "", recorder("d")).error().message,
            "Expected a .tar.gz file, got: .");
  EXPECT_TRUE(reports().empty());

  // A root that cannot take folders: the app folder is a file.
  fs::create_directories(home.path() / ".brackenfold");
  std::ofstream(user_root()) << "not a folder";
  const auto blocked = install_houdini_build(installer, "20.5.410", "410", recorder());
  EXPECT_EQ(blocked.error().code, ErrorCode::FilesystemError);
  EXPECT_TRUE(blocked.error().message.starts_with("Cannot install Houdini into " +
                                                  user_root().string() + ": "))
      << blocked.error().message;
  fs::remove(user_root());

  // Not an archive at all.
  const fs::path junk = home.path() / "junk.tar.gz";
  std::ofstream(junk) << "junk";
  const auto unpacked = install_houdini_build(junk, "20.5.410", "410", recorder());
  EXPECT_TRUE(unpacked.error().message.starts_with("Failed to unpack the Houdini installer: "));
}

// An install of the same build is replaced in place: not while a program runs from it, whether
// the folder is known from the arguments or only from the unpacked archive. The installer never
// runs, and the build stays as it was.
TEST_F(InstallTest, ABuildInUseIsNotInstalledOver) {
  const fs::path calls = home.path() / "calls";
  env.set("BF_FAKE_INSTALLER_CALLS", calls.string());
  const fs::path installer = archive("20.5.410");
  const fs::path target = user_root() / "hfs20.5.410";
  fakes::write_text(target / "houdini_setup", "kept\n");
  fakes::ProgramInFolder houdini(target / "bin" / "houdini-bin");
  const std::string expected = "Cannot install Houdini 20.5.410 over " + target.string() +
                               ": its files are in use by process " +
                               std::to_string(houdini.pid()) +
                               " (houdini-bin). Quit it and try again.";
  for (const auto& [version, build] :
       {std::pair<std::string, std::string>{"20.5.410", "410"}, {"20.5", ""}}) {
    const auto refused = install_houdini_build(installer, version, build, recorder());
    ASSERT_FALSE(refused.has_value()) << version;
    EXPECT_EQ(refused.error().code, ErrorCode::HoudiniError);
    EXPECT_EQ(refused.error().message, expected);
  }
  EXPECT_FALSE(fs::exists(calls));
  EXPECT_EQ(fakes::read_file(target / "houdini_setup"), "kept\n");
  EXPECT_TRUE(fs::is_empty(home.path() / "tmp"));

  houdini.stop();
  ASSERT_TRUE(install_houdini_build(installer, "20.5.410", "410", recorder()));
  EXPECT_TRUE(fs::exists(target / "bin/houdini"));
}

TEST_F(InstallTest, InstallerFailuresAreReportedWithTheirOutput) {
  const fs::path installer = archive("20.5.410");
  env.set("BF_FAKE_INSTALLER", "fail:5");
  const auto failed = install_houdini_build(installer, "20.5.410", "410", recorder());
  const std::string message = "Houdini installer exited with code 5.\n\nInstaller output:\n"
                              "Installing Houdini 20.5.410\nerror: disk full";
  EXPECT_EQ(failed.error().message, message);
  EXPECT_EQ(reports().back(), "op:error 0 0/0 " + message);

  env.set("BF_FAKE_INSTALLER", "quiet:3");
  EXPECT_EQ(install_houdini_build(installer, "20.5.410", "410", recorder()).error().message,
            "Houdini installer exited with code 3.");

  env.set("BF_FAKE_INSTALLER", "empty");
  EXPECT_EQ(install_houdini_build(installer, "20.5.410", "410", recorder()).error().message,
            "The Houdini installer finished but left no installation at " +
                (user_root() / "hfs20.5.410").string());
  auto db = db::open_db();
  EXPECT_TRUE(db::list_managed_installations(*db)->empty());
}

} // namespace
} // namespace desktop::houdini
