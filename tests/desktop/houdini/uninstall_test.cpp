#include "desktop/houdini/uninstall.hpp"

#include "base/crypto/base64.hpp"
#include "desktop/houdini/uninstall_script.hpp"
#include "fakes/files.hpp"
#include "fakes/program_in_folder.hpp"
#include "houdini_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;
using testing::make_houdini_tree;

// The script text PowerShell gets back from -EncodedCommand.
std::string decode_utf16le(const std::string& base64) {
  const auto bytes = base::crypto::base64_decode(base64).value();
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    EXPECT_EQ(bytes[i + 1], 0) << "only ASCII in these scripts";
    out.push_back(static_cast<char>(bytes[i]));
  }
  return out;
}

TEST(UninstallScript, FolderCommandsReachTheElevatedShellEncoded) {
  EXPECT_EQ(elevated_delete_command(R"(C:\Program Files\Side Effects Software\Houdini 20.5)",
                                    std::nullopt),
            R"(Remove-Item -LiteralPath 'C:\Program Files\Side Effects Software\Houdini 20.5' )"
            R"(-Recurse -Force)");
  EXPECT_EQ(elevated_delete_command(R"(C:\H\O'Neil)", R"(C:\L\houdini_installer.exe)"),
            R"(& 'C:\L\houdini_installer.exe' uninstall 'C:\H\O''Neil' 2>$null; if (Test-Path )"
            R"(-LiteralPath 'C:\H\O''Neil') { Remove-Item -LiteralPath 'C:\H\O''Neil' -Recurse )"
            R"(-Force })");

  const std::vector<std::string> commands = {elevated_delete_command("C:\\A", std::nullopt),
                                             elevated_delete_command("C:\\B'", std::nullopt),
                                             elevated_delete_command("C:\\C", std::nullopt)};
  const std::string script = elevated_delete_script(commands);
  const std::string prefix = "Start-Process powershell -Verb RunAs -Wait -WindowStyle Hidden "
                             "-ArgumentList '-NoProfile -EncodedCommand ";
  ASSERT_TRUE(script.starts_with(prefix)) << script;
  ASSERT_TRUE(script.ends_with("'"));
  const std::string encoded = script.substr(prefix.size(), script.size() - prefix.size() - 1);
  EXPECT_EQ(encoded.find('\''), std::string::npos);
  EXPECT_EQ(decode_utf16le(encoded),
            "Remove-Item -LiteralPath 'C:\\A' -Recurse -Force; Remove-Item -LiteralPath "
            "'C:\\B''' -Recurse -Force; Remove-Item -LiteralPath 'C:\\C' -Recurse -Force");
  // "€" and "𝄞" as PowerShell's UTF-16LE reads them.
  EXPECT_EQ(encode_powershell_command("\xE2\x82\xAC\xF0\x9D\x84\x9E"),
            base::crypto::base64_encode(std::string("\xAC\x20\x34\xD8\x1E\xDD", 6)));
}

TEST(UninstallRecords, BelongOnlyByExactVersion) {
  const std::vector<db::ManagedInstallation> newest_first = {
      {"20.5.410_linux", "20.5.410", "410", "linux", "2"},
      {"20.5_linux", "20.5", "", "linux", "1"},
      {"20.5.370_linux", "20.5.370", "370", "linux", "0"}};
  HoudiniInstallation install;
  install.version = "20.5.370";
  install.path = "/opt/Houdini 20.5.370";
  EXPECT_EQ(record_for_installation(newest_first, install)->id, "20.5.370_linux");
  install.version = "20.5.371";
  EXPECT_EQ(record_for_installation(newest_first, install), std::nullopt);
  install.version = "";
  const std::vector<db::ManagedInstallation> empty_version = {{"_linux", "", "", "linux", "0"}};
  EXPECT_EQ(record_for_installation(empty_version, install), std::nullopt);
}

class UninstallTest : public testing::HoudiniTest {};

TEST_F(UninstallTest, RemovesOnlyWhatDiscoveryReports) {
  const fs::path a = user_root() / "hfs20.5.370";
  const fs::path b = opt / "hfs21.0.440";
  const fs::path stray = home.path() / "documents";
  make_houdini_tree(a, "20.5.370");
  make_houdini_tree(b, "21.0.440");
  fs::create_directories(stray);
  record("20.5.370_linux", "20.5.370");
  record("21.0.440_linux", "21.0.440");

  auto refused = uninstall_houdini(stray.string());
  EXPECT_EQ(refused.error().code, ErrorCode::HoudiniError);
  EXPECT_EQ(refused.error().message,
            "Not a Houdini installation found on this machine: " + stray.string());
  EXPECT_TRUE(fs::exists(stray));
  EXPECT_EQ(uninstall_houdini((home.path() / "gone").string()).error().message,
            "Installation path does not exist");

  // A batch naming any path that discovery does not report removes nothing.
  auto batch = uninstall_houdini_batch({a.string(), stray.string(), "/nope"});
  EXPECT_EQ(batch.error().message,
            "Not a Houdini installation found on this machine: " + stray.string());
  EXPECT_TRUE(fs::exists(a));

  ASSERT_TRUE(uninstall_houdini(a.string()).has_value());
  EXPECT_FALSE(fs::exists(a));
  auto db = db::open_db();
  auto records = db::list_managed_installations(*db);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ(records->at(0).version, "21.0.440");

  ASSERT_TRUE(uninstall_houdini_batch({(opt / "." / "hfs21.0.440").string(), "/nope"}).has_value());
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(db::list_managed_installations(*db)->empty());
  EXPECT_TRUE(uninstall_houdini_batch({"/nope", "/nope/either"}).has_value());
}

TEST_F(UninstallTest, AFolderThatStaysKeepsItsRecordAndFails) {
  const fs::path a = user_root() / "hfs20.5.370";
  make_houdini_tree(a, "20.5.370");
  record("20.5.370_linux", "20.5.370");
  // A read-only folder inside keeps its entries from being removed (not for root, who may
  // remove anything: the check below is skipped then).
  fs::create_directories(a / "locked");
  std::ofstream(a / "locked" / "file") << "x";
  fs::permissions(a / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() == 0)
    GTEST_SKIP() << "root removes read-only folders";
  auto failed = uninstall_houdini(a.string());
  fs::permissions(a / "locked", fs::perms::owner_all);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message,
            "Failed to delete installation: could not remove " + fs::canonical(a).string());
  auto db = db::open_db();
  EXPECT_EQ(db::list_managed_installations(*db)->size(), 1u);
}

// A build that a program runs from (a Houdini the application does not follow among them) is not
// removed, nor is any other of its batch: the refusal names each process.
TEST_F(UninstallTest, ABuildInUseIsRefusedNamingItsProcesses) {
  const fs::path a = user_root() / "hfs20.5.370";
  const fs::path b = opt / "hfs21.0.440";
  make_houdini_tree(a, "20.5.370");
  make_houdini_tree(b, "21.0.440");
  record("20.5.370_linux", "20.5.370");
  fakes::ProgramInFolder houdini(a / "bin" / "houdini-bin");
  fakes::ProgramInFolder hython(a / "bin" / "hython-bin");
  // In process id order.
  std::vector<std::string> named = {fmt::format("process {} (houdini-bin)", houdini.pid()),
                                    fmt::format("process {} (hython-bin)", hython.pid())};
  if (hython.pid() < houdini.pid())
    std::swap(named[0], named[1]);
  const std::string expected = fmt::format(
      "Cannot uninstall {}: its files are in use by {} and {}. Quit them and try again.",
      fs::canonical(a).string(), named[0], named[1]);
  for (const auto& refused :
       {uninstall_houdini(a.string()), uninstall_houdini_batch({b.string(), a.string()})}) {
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, ErrorCode::HoudiniError);
    EXPECT_EQ(refused.error().message, expected);
  }
  EXPECT_TRUE(fs::exists(a / "bin" / "houdini"));
  EXPECT_TRUE(fs::exists(b / "bin" / "houdini"));
  auto db = db::open_db();
  EXPECT_EQ(db::list_managed_installations(*db)->size(), 1u);

  hython.stop();
  EXPECT_EQ(uninstall_houdini(a.string()).error().message,
            fmt::format("Cannot uninstall {}: its files are in use by process {} (houdini-bin). "
                        "Quit it and try again.",
                        fs::canonical(a).string(), houdini.pid()));
  houdini.stop();
  ASSERT_TRUE(uninstall_houdini_batch({a.string(), b.string()}).has_value());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
}

TEST_F(UninstallTest, TheLauncherUninstallsFirst) {
  const fs::path a = user_root() / "hfs20.5.370";
  make_houdini_tree(a, "20.5.370");
  const fs::path calls = home.path() / "calls";
  env.set(std::string(base::endpoints::kSidefxLauncherCliVariable),
          std::string(BF_FAKE_HOUDINI_DIR) + "/houdini_installer");
  env.set("BF_FAKE_LAUNCHER_CALLS", calls.string());
  ASSERT_TRUE(uninstall_houdini(a.string()).has_value());
  EXPECT_EQ(fakes::read_file(calls), "uninstall " + fs::weakly_canonical(a).string() + "\n");
  EXPECT_FALSE(fs::exists(a));
}

} // namespace
} // namespace desktop::houdini
