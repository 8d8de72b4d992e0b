#include "desktop/houdini/install_linux.hpp"
#include "desktop/houdini/install_output.hpp"
#include "desktop/houdini/install_windows.hpp"

#include <gtest/gtest.h>

namespace desktop::houdini {
namespace {

TEST(InstallForms, WindowsWrapperAndPowerShell) {
  const auto switches = windows_installer_switches();
  ASSERT_EQ(switches.size(), 14u);
  std::string joined;
  for (const auto& s : switches)
    joined += (joined.empty() ? "" : " ") + s;
  EXPECT_EQ(joined, "/S /AcceptEULA=2021-10-13 /MainApp=Yes /LicenseServer=No /DesktopIcon=No "
                    "/FileAssociations=Yes /HoudiniServer=No /EngineUnity=No /EngineMaya=No "
                    "/EngineUnreal=No /HQueueServer=No /HQueueClient=No /Registry=Yes "
                    "/SideFXLabs=No");
  EXPECT_EQ(install_wrapper_content(R"(C:\dl\100%\houdini.exe)", {"/S", "/X=1"}, R"(C:\T\b_1.log)"),
            "@echo off\r\n\"C:\\dl\\100%%\\houdini.exe\" /S /X=1 > \"C:\\T\\b_1.log\" 2>&1\r\n"
            "exit /b %ERRORLEVEL%\r\n");
  EXPECT_EQ(install_powershell_command(R"(C:\Users\O'Neil\AppData\Local\Temp\w.cmd)"),
            "try { $p = Start-Process -FilePath 'C:\\Users\\O''Neil\\AppData\\Local\\Temp\\w.cmd' "
            "-Verb RunAs -WindowStyle Hidden -Wait -PassThru -ErrorAction Stop; exit $p.ExitCode "
            "} catch { $msg = $_.Exception.Message; [Console]::Error.WriteLine($msg); if ($msg "
            "-match 'cancel(l)?ed') { exit 1223 } else { exit 1 } }");
}

TEST(InstallForms, TailLines) {
  EXPECT_EQ(tail_lines("a\r\nb\nc\n", 2), "b\nc");
  EXPECT_EQ(tail_lines("a\r\nb\nc\n", 5), "a\nb\nc");
  EXPECT_EQ(tail_lines("a\n\nb", 2), "\nb");
  EXPECT_EQ(tail_lines("a\nb", 0), "");
  EXPECT_EQ(tail_lines("", 3), "");
}

TEST(InstallForms, FailureMessages) {
  const std::string hint_start = "\n\nThe installer produced no output. NSIS exit code 2 usually";
  const std::string bare = installer_failure_message(2, "", "", "");
  EXPECT_TRUE(bare.starts_with("Houdini installer exited with code 2." + hint_start)) << bare;
  EXPECT_NE(bare.find("revised their license since 2021-10-13, update SIDEFX_CURRENT_EULA_DATE"),
            std::string::npos);
  EXPECT_EQ(installer_failure_message(2, "log line", "", ""),
            "Houdini installer exited with code 2.\n\nInstaller output:\nlog line");
  EXPECT_EQ(installer_failure_message(-7, "", "out", "err\n"),
            "Houdini installer exited with code -7.\n\nPowerShell output:\nerr\n\nout");
  std::string hundred;
  for (int i = 1; i <= 100; ++i)
    hundred += "line " + std::to_string(i) + "\n";
  const std::string tail =
      installer_failure_message(5, hundred.substr(0, hundred.size() - 1), "", "");
  EXPECT_TRUE(tail.starts_with("Houdini installer exited with code 5.\n\nInstaller output:\nline "
                               "71\nline 72\n"));
  EXPECT_TRUE(tail.ends_with("line 100"));
}

TEST(InstallForms, WindowsExitCodes) {
  struct Case {
    int code;
    std::string log, out, err;
    // "ok", "declined", or the failure's message.
    std::string read_as;
  };
  const Case cases[] = {
      {0, "", "", "", "ok"},
      {0, "Extracting...", "", "boom", "ok"},
      {1223, "", "", "The operation was canceled by the user.", "declined"},
      {1223, "partial log", "", "", "declined"},
      {1, "", "", "Start-Process failed",
       "Houdini installer exited with code 1.\n\nPowerShell output:\nStart-Process failed"},
      {2, "log line", "", "",
       "Houdini installer exited with code 2.\n\nInstaller output:\nlog line"},
      {-1073741819, "", "", "", "Houdini installer exited with code -1073741819."},
  };
  for (const auto& c : cases) {
    const auto ended = windows_install_exit(c.code, c.log, c.out, c.err);
    const std::string read_as = std::holds_alternative<WindowsInstallSucceeded>(ended) ? "ok"
                                : std::holds_alternative<WindowsInstallDeclined>(ended)
                                    ? "declined"
                                    : std::get<WindowsInstallFailed>(ended).message;
    EXPECT_EQ(read_as, c.read_as) << "exit " << c.code;
  }
}

TEST(InstallForms, LinuxInstallerArgumentsAndFolder) {
  const auto args = linux_installer_args("/home/u/.brackenfold/houdini/hfs20.5.410");
  EXPECT_EQ(args.at(0), "--auto-install");
  EXPECT_EQ(args.at(1), "--accept-EULA");
  EXPECT_EQ(args.at(2), "2021-10-13");
  EXPECT_EQ(args.back(), "/home/u/.brackenfold/houdini/hfs20.5.410");
  EXPECT_EQ(install_folder_name("20.5.410"), "hfs20.5.410");
  EXPECT_EQ(full_install_version("20.5.410", "410", ""), "20.5.410");
  EXPECT_EQ(full_install_version("20.5", "410", ""), "20.5.410");
  EXPECT_EQ(full_install_version("", "", "houdini-21.0.440-linux_x86_64_gcc11.2"), "21.0.440");
  EXPECT_EQ(full_install_version("", "", "houdini"), std::nullopt);
}

} // namespace
} // namespace desktop::houdini
