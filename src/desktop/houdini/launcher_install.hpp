// Installing a Houdini build through the SideFX Launcher's command-line installer, which
// downloads and installs the build itself under the user's SideFX account: its output as
// progress, a guard against it waiting silently for credentials, and a check that the build
// it installed is the default variant.
#pragma once

#include <array>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "desktop/houdini/progress.hpp"
#include "desktop/records/app_error.hpp"
#include "platform/process/pipe_wait.hpp"

namespace desktop::houdini {

// How long the installer may keep its output open without a line before it is stopped.
inline constexpr std::chrono::seconds kLauncherSilenceTimeout{300};

// Substrings of a `list` line that mark a build other than the default one, in test order.
inline constexpr std::array<std::string_view, 10> kNonDefaultVariantMarkers{
    "-py2", "-py3", "-py37", "-py39", "-py310", "-py311", "-py312", "-launcher", "-gcc9", "-qt6"};

// The part of the installer's error output worth showing: the lines before a "Usage:" line,
// at most 30 lines when the output starts with one, else all; trimmed.
std::string launcher_output_excerpt(std::string_view text);

// The installer's time: which of its open output pipes can be read, after waiting at most
// `limit` (without one, until one can); all false when the limit passed in silence. The real
// one waits on the pipes; a test's lets the minutes of silence pass at once.
using InstallerOutputWait = std::function<std::expected<std::vector<bool>, std::error_code>(
    std::span<const int> fds, std::optional<std::chrono::milliseconds> limit)>;

// Runs "install --product Houdini --version {full} --accept-EULA=SideFX-{date} -v": each
// output line is an "installing" report, error lines are kept for the failure message, and
// `silence` without an output line while the output is open stops the installer.
std::expected<void, AppError>
run_launcher_install(const std::filesystem::path& cli, std::string_view full_version,
                     const SideFxProgressSink& sink,
                     std::chrono::milliseconds silence = kLauncherSilenceTimeout,
                     const InstallerOutputWait& wait = platform::wait_readable);

// Runs the installer's `list` and fails when a line naming the version also names a
// non-default variant. A `list` that fails or does not name the version passes (logged).
std::expected<void, AppError> verify_launcher_install(const std::filesystem::path& cli,
                                                      std::string_view full_version);

// The install through the Launcher's installer: houdini_error when the installer is missing,
// validation_error without a version and build; then the run, the variant check, the managed
// record, and the "install_complete" report.
std::expected<void, AppError> install_build_via_launcher(const std::string& version,
                                                         const std::string& build_number,
                                                         const SideFxProgressSink& sink);

} // namespace desktop::houdini
