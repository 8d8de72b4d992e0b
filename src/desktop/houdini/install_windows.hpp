// The Windows silent install: SideFX's NSIS installer run unattended with fixed switches from a
// small batch wrapper that PowerShell starts elevated, its output kept in a log file. The
// texts are built by pure functions; the run itself only happens on Windows hosts.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/houdini/progress.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

// The fourteen installer switches, in order, the licence date in the second.
std::vector<std::string> windows_installer_switches();

// The installer path as a batch file takes it inside double quotes: every "%" doubled, so
// that no part of the path reads as a variable.
std::string batch_quoted_path(std::string_view path);

// "@echo off", the quoted installer with its switches and its output sent to the quoted log,
// and "exit /b %ERRORLEVEL%"; each line ended by CR LF.
std::string install_wrapper_content(std::string_view installer_path,
                                    const std::vector<std::string>& switches,
                                    std::string_view log_path);

// The PowerShell text that starts the wrapper elevated, waits, and exits with its code (1223
// for a declined elevation prompt, 1 for another start failure).
std::string install_powershell_command(std::string_view wrapper_path);

// How the elevated run ended, read from PowerShell's exit code: 0 installed, 1223 the elevation
// prompt declined (the user's choice, so no "error" report), any other code a failure whose
// message carries the installer's log or, without one, PowerShell's output.
struct WindowsInstallSucceeded {};
struct WindowsInstallDeclined {};
struct WindowsInstallFailed {
  std::string message;
};
using WindowsInstallExit =
    std::variant<WindowsInstallSucceeded, WindowsInstallDeclined, WindowsInstallFailed>;

WindowsInstallExit windows_install_exit(int exit_code, std::string_view trimmed_log,
                                        std::string_view powershell_stdout,
                                        std::string_view powershell_stderr);

// Steps of the Windows install after the checks: the wrapper, the elevated run, the exit code.
// Reports go to `sink`.
std::expected<void, AppError> run_windows_installer(const std::filesystem::path& installer,
                                                    const SideFxProgressSink& sink);

} // namespace desktop::houdini
