#include "desktop/houdini/launcher_install.hpp"
#include "fakes/test_time.hpp"

#include "desktop/db/migration.hpp"
#include "desktop/houdini/discovery.hpp"
#include "desktop/houdini/launcher_cli.hpp"
#include "fakes/program_in_folder.hpp"
#include "platform/process/pipe_wait.hpp"
#include "sidefx_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCli = fs::path(BF_FAKE_HOUDINI_DIR) / "houdini_installer";

class LauncherTest : public testing::SideFxTest {
protected:
  LauncherTest() {
    EXPECT_TRUE(db::init_db().has_value());
    env.set("BF_FAKE_LAUNCHER_ROOT", (home.path() / "sidefx").string());
    env.set("BF_HOUDINI_INSTALL_ROOT", (home.path() / "sidefx").string());
  }
  std::string install(const std::string& scenario, std::chrono::milliseconds silence = 300s) {
    env.set("BF_FAKE_LAUNCHER", scenario);
    auto done = run_launcher_install(kCli, "20.5.332", recorder(), silence);
    return done ? "ok" : done.error().message;
  }
};

TEST_F(LauncherTest, TheCommandInstallsVerifiesAndRecords) {
  env.set("BF_SIDEFX_LAUNCHER_CLI", (home.path() / "none").string());
  EXPECT_FALSE(launcher_cli_path().has_value());
  EXPECT_EQ(install_build_via_launcher("20.5", "", recorder("l")).error().message,
            "Houdini Launcher is not installed. Install it from https://www.sidefx.com/download/ "
            "and retry.");

  const fs::path calls = home.path() / "calls";
  env.set("BF_FAKE_LAUNCHER_CALLS", calls.string());
  env.set("BF_SIDEFX_LAUNCHER_CLI", kCli.string());
  EXPECT_TRUE(launcher_cli_path().has_value());
  EXPECT_EQ(install_build_via_launcher("20.5", "", recorder("l")).error().message,
            "version and build_number are required");
  EXPECT_FALSE(fs::exists(calls));

  ASSERT_TRUE(install_build_via_launcher("20.5", "332", recorder("l")).has_value());
  EXPECT_EQ(fakes::read_file(calls), "install --product Houdini --version 20.5.332 "
                                     "--accept-EULA=SideFX-2021-10-13 -v\nlist\n");
  const auto installs = discover_houdini_installations();
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].version, "20.5.332");
  EXPECT_TRUE(installs[0].managed);
  auto db = db::open_db();
  EXPECT_EQ(db::list_managed_installations(*db)->at(0).id, "20.5.332_linux_x86_64_gcc11.2");

  // Installed again while a program runs from the build: refused before the Launcher runs.
  const std::string before = fakes::read_file(calls);
  fakes::ProgramInFolder houdini(fs::path(installs[0].path) / "bin" / "houdini-bin");
  EXPECT_EQ(install_build_via_launcher("20.5", "332", recorder("l")).error().message,
            "Cannot install Houdini 20.5.332 over " + installs[0].path +
                ": its files are in use by process " + std::to_string(houdini.pid()) +
                " (houdini-bin). Quit it and try again.");
  EXPECT_EQ(fakes::read_file(calls), before);
}

TEST_F(LauncherTest, EveryOutputLineIsAReport) {
  EXPECT_EQ(install("ok"), "ok");
  EXPECT_EQ(reports(),
            (std::vector<std::string>{"op:installing 0 0/0 Launching Houdini Launcher...",
                                      "op:installing 0 0/0 Resolving Houdini 20.5.332",
                                      "op:installing 0 0/0 Downloading 50%", "op:installing 0 0/0 ",
                                      "op:installing 0 0/0 Installing"}));
}

TEST_F(LauncherTest, SilenceOnAnOpenOutputStopsTheInstaller) {
  // The limit is the caller's: 300 s in use, short here.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(install("silent", 200ms),
            "Houdini Launcher was silent for 0 seconds — it's likely waiting for credentials. "
            "Open the Houdini Launcher app, sign in to your SideFX account, then retry.");
  EXPECT_LT(std::chrono::steady_clock::now() - started, fakes::scaled(30s));
  // Error lines keep it alive, and so does an output that has ended. The trickle outlasts the
  // limit three times over, with room for a busy machine between its lines (a line every 0.1 s
  // against a limit of 2 s: a loaded machine has been seen to leave more than a second between
  // two); the limits of these runs, which must not be reached, stretch with the test waits.
  EXPECT_EQ(install("stderr-trickle", fakes::scaled(2s)), "ok");
  EXPECT_EQ(install("quiet-after", fakes::scaled(200ms)), "ok");
}

// On a clock of the test's own, the five minutes of silence pass at once: the guard stops the
// installer and names the limit it was given.
TEST_F(LauncherTest, TheSilenceGuardRunsOnTheClockItIsGiven) {
  std::vector<std::optional<std::chrono::milliseconds>> limits;
  const InstallerOutputWait instant = [&](std::span<const int> fds,
                                          std::optional<std::chrono::milliseconds> limit) {
    limits.push_back(limit);
    // What is already there is read as usual; beyond that, the limit has passed.
    return platform::wait_readable(fds, limit ? std::optional(0ms) : std::nullopt);
  };
  env.set("BF_FAKE_LAUNCHER", "silent");
  const auto stopped =
      run_launcher_install(kCli, "20.5.332", recorder(), kLauncherSilenceTimeout, instant);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, ErrorCode::HoudiniError);
  EXPECT_EQ(stopped.error().message,
            "Houdini Launcher was silent for 300 seconds — it's likely waiting for credentials. "
            "Open the Houdini Launcher app, sign in to your SideFX account, then retry.");
  EXPECT_EQ(limits, (std::vector<std::optional<std::chrono::milliseconds>>{300s}));
  EXPECT_EQ(reports(),
            std::vector<std::string>{"op:installing 0 0/0 Launching Houdini Launcher..."});
}

TEST_F(LauncherTest, FailuresNameTheirCause) {
  EXPECT_EQ(install("not-signed-in"),
            "The SideFX Houdini Launcher isn't signed in, so it can't install Houdini. Open the "
            "Houdini Launcher app, sign in to your SideFX account, then retry.");
  EXPECT_EQ(install("usage:2"), "Houdini Launcher install failed (exit=2).\n\nLauncher output:\n"
                                "error: unknown option --frobnicate");
  EXPECT_EQ(install("fail:3"), "Houdini Launcher install failed (exit=3).");
}

TEST_F(LauncherTest, TheInstalledVariantIsChecked) {
  const fs::path list = home.path() / "list";
  env.set("BF_FAKE_LAUNCHER_LIST", list.string());
  std::ofstream(list) << "Houdini 20.5.332-py311 /opt/x\r\nHoudini 20.5.400\n";
  EXPECT_EQ(verify_launcher_install(kCli, "20.5.332").error().message,
            "Houdini Launcher installed a non-default variant (marker '-py3' in: 'Houdini "
            "20.5.332-py311 /opt/x'). This is unexpected — we asked for the default "
            "VFX-Reference-Platform build. Please uninstall it via the Installed tab or the "
            "Launcher, and report this with the full `houdini_installer list` output.");
  std::ofstream(list, std::ios::trunc) << "Houdini 20.5.400\n";
  EXPECT_TRUE(verify_launcher_install(kCli, "20.5.332").has_value());
  std::ofstream(list, std::ios::trunc) << "  Houdini 20.5.332  \n";
  EXPECT_TRUE(verify_launcher_install(kCli, "20.5.332").has_value());
}

TEST(LauncherExcerpt, KeepsWhatComesBeforeUsage) {
  std::string help = "Usage: x\n";
  for (int i = 0; i < 49; ++i)
    help += "  --o" + std::to_string(i) + "\n";
  const std::string excerpt = launcher_output_excerpt(help);
  EXPECT_TRUE(excerpt.starts_with("Usage: x\n  --o0"));
  EXPECT_TRUE(excerpt.ends_with("--o28"));
  EXPECT_EQ(launcher_output_excerpt("  boom \n   Usage: y\nmore"), "boom");
  EXPECT_EQ(launcher_output_excerpt("a\nb\n"), "a\nb");
  EXPECT_EQ(launcher_output_excerpt(""), "");
}

} // namespace
} // namespace desktop::houdini
