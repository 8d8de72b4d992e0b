#include "desktop/houdini/install_windows.hpp"

#include <system_error>

#include <fmt/core.h>

#include "base/fs/read_text_file.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "base/text/utf8.hpp"
#include "base/uuid/uuid.hpp"
#include "desktop/houdini/install_output.hpp"
#include "desktop/houdini/uninstall_script.hpp"
#include "platform/fs/file.hpp"
#include "platform/fs/temp_file.hpp"
#include "platform/os_error.hpp"
#include "platform/process/captured_output.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sidefx::install_windows";
constexpr std::string_view kRunningMessage =
    "Running Houdini installer (admin elevation required, may take 5-15 minutes)...";

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

std::string random_stem() {
  std::string stem;
  for (const char c : base::new_uuid_v4())
    if (c != '-')
      stem.push_back(c);
  return stem;
}

struct TempPair {
  fs::path wrapper;
  fs::path log;
};

// A wrapper of a fresh random name, created exclusively, so that nothing already in the
// temporary folder is ever written through; the log takes the same stem.
std::expected<TempPair, std::error_code> write_wrapper(std::string_view installer,
                                                       const std::vector<std::string>& switches) {
  const fs::path dir = platform::fs::temp_dir();
  std::error_code last;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string stem = "brackenfold_houdini_install_" + random_stem();
    TempPair pair{dir / (stem + ".cmd"), dir / (stem + ".log")};
    auto fd = platform::fs::create_new(pair.wrapper, 0600);
    if (!fd) {
      last = fd.error();
      if (last == std::errc::file_exists)
        continue;
      return std::unexpected(last);
    }
    const std::string content =
        install_wrapper_content(installer, switches, base::text::path_to_utf8_lossy(pair.log));
    if (auto written = platform::fs::write_all(fd->get(), content.data(), content.size());
        !written) {
      (void)platform::fs::close(std::move(*fd));
      std::error_code ec;
      fs::remove(pair.wrapper, ec);
      return std::unexpected(written.error());
    }
    if (auto closed = platform::fs::close(std::move(*fd)); !closed)
      return std::unexpected(closed.error());
    return pair;
  }
  return std::unexpected(last);
}

} // namespace

std::vector<std::string> windows_installer_switches() {
  return {"/S",
          fmt::format("/AcceptEULA={}", kSidefxCurrentEulaDate),
          "/MainApp=Yes",
          "/LicenseServer=No",
          "/DesktopIcon=No",
          "/FileAssociations=Yes",
          "/HoudiniServer=No",
          "/EngineUnity=No",
          "/EngineMaya=No",
          "/EngineUnreal=No",
          "/HQueueServer=No",
          "/HQueueClient=No",
          "/Registry=Yes",
          "/SideFXLabs=No"};
}

std::string batch_quoted_path(std::string_view path) {
  std::string out = "\"";
  for (const char c : path) {
    if (c == '%')
      out += '%';
    out += c;
  }
  return out + "\"";
}

std::string install_wrapper_content(std::string_view installer_path,
                                    const std::vector<std::string>& switches,
                                    std::string_view log_path) {
  std::string joined;
  for (const auto& one : switches)
    joined += (joined.empty() ? "" : " ") + one;
  return "@echo off\r\n" + batch_quoted_path(installer_path) + " " + joined + " > " +
         batch_quoted_path(log_path) + " 2>&1\r\nexit /b %ERRORLEVEL%\r\n";
}

std::string install_powershell_command(std::string_view wrapper_path) {
  return "try { $p = Start-Process -FilePath " + powershell_literal(wrapper_path) +
         " -Verb RunAs -WindowStyle Hidden -Wait -PassThru -ErrorAction Stop; exit $p.ExitCode "
         "} catch { $msg = $_.Exception.Message; [Console]::Error.WriteLine($msg); if ($msg "
         "-match 'cancel(l)?ed') { exit 1223 } else { exit 1 } }";
}

WindowsInstallExit windows_install_exit(int exit_code, std::string_view trimmed_log,
                                        std::string_view powershell_stdout,
                                        std::string_view powershell_stderr) {
  // The start script answers a cancelled elevation prompt with the system's own code for it.
  constexpr int kElevationDeclined = 1223;
  if (exit_code == 0)
    return WindowsInstallSucceeded{};
  if (exit_code == kElevationDeclined)
    return WindowsInstallDeclined{};
  return WindowsInstallFailed{
      installer_failure_message(exit_code, trimmed_log, powershell_stdout, powershell_stderr)};
}

std::expected<void, AppError> run_windows_installer(const fs::path& installer,
                                                    const SideFxProgressSink& sink) {
  const std::string installer_text = base::text::path_to_utf8_lossy(installer);
  if (installer_text.find('"') != std::string::npos)
    return std::unexpected(error(ErrorCode::FilesystemError,
                                 "Installer path contains a double quote — refusing to build "
                                 "elevated wrapper"));
  auto temps = write_wrapper(installer_text, windows_installer_switches());
  if (!temps)
    return std::unexpected(
        error(ErrorCode::FilesystemError,
              "Failed to write installer wrapper: " + platform::os_error_text(temps.error())));
  const std::string wrapper = base::text::path_to_utf8_lossy(temps->wrapper);
  const std::string log_path = base::text::path_to_utf8_lossy(temps->log);
  base::log::info(kTarget,
                  "Running Windows installer via .cmd wrapper + Start-Process -Verb "
                  "RunAs: {}",
                  installer_text);
  base::log::info(kTarget, "Wrapper: {} | installer log: {}", wrapper, log_path);
  base::log::info(
      kTarget, "Houdini install can take 5-15 minutes — silent install runs in elevated session");
  emit_install_progress(sink, "installing", std::string(kRunningMessage));

  platform::SpawnOptions options;
  options.program = "powershell";
  options.args = {"-NoProfile", "-NonInteractive", "-Command", install_powershell_command(wrapper)};
  options.out = platform::Stdio::pipe();
  options.err = platform::Stdio::pipe();
  options.hide_console_window = true;
  auto child = platform::spawn(options);
  std::expected<platform::CapturedOutput, std::error_code> output =
      std::unexpected(std::error_code());
  if (child)
    output = platform::wait_with_output(*child);

  const std::string log_text = base::fs::read_text_file(temps->log).value_or("");
  std::error_code ec;
  fs::remove(temps->wrapper, ec);
  fs::remove(temps->log, ec);

  if (!child || !output) {
    const std::string reason =
        !child ? child.error().message() : platform::os_error_text(output.error());
    base::log::error(kTarget, "Failed to spawn PowerShell for Windows installer: {}", reason);
    return std::unexpected(error(ErrorCode::HoudiniError, "Failed to run installer: " + reason));
  }
  const std::string_view trimmed = base::text::trim_whitespace(log_text);
  const int code = output->status.code;
  const std::string out = base::text::to_utf8_lossy(output->out);
  const std::string err = base::text::to_utf8_lossy(output->err);
  const WindowsInstallExit ended = windows_install_exit(code, trimmed, out, err);
  if (std::holds_alternative<WindowsInstallSucceeded>(ended)) {
    if (trimmed.empty())
      base::log::info(kTarget, "Windows installer succeeded (no stdout/stderr captured)");
    else
      base::log::info(kTarget, "Windows installer succeeded. Installer output:\n{}",
                      tail_lines(trimmed, 50));
    return {};
  }
  if (std::holds_alternative<WindowsInstallDeclined>(ended)) {
    base::log::info(kTarget, "User declined the UAC elevation prompt");
    return std::unexpected(error(ErrorCode::HoudiniError, "Installation cancelled by user"));
  }
  base::log::error(kTarget,
                   "Windows installer failed (exit={}).\ninstaller log:\n{}\npowershell "
                   "stderr:\n{}\npowershell stdout:\n{}",
                   code, trimmed.empty() ? std::string_view("(empty)") : trimmed, err, out);
  const std::string& message = std::get<WindowsInstallFailed>(ended).message;
  emit_install_progress(sink, "error", message);
  return std::unexpected(error(ErrorCode::HoudiniError, message));
}

} // namespace desktop::houdini
