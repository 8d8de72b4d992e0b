#include "desktop/houdini/install.hpp"

#include <system_error>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/houdini/install_linux.hpp"
#include "desktop/houdini/install_windows.hpp"
#include "platform/host.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::sidefx::install";

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

std::string extension_message(std::string_view extension) {
  if (platform::host().os == platform::OsFamily::Windows)
    return "Expected an .exe file, got: ." + std::string(extension);
  return "Expected a .tar.gz file, got: ." + std::string(extension);
}

} // namespace

std::expected<void, AppError> install_houdini_build(const fs::path& installer,
                                                    std::string_view version,
                                                    std::string_view build,
                                                    const SideFxProgressSink& sink) {
  const std::string installer_text = base::text::path_to_utf8_lossy(installer);
  std::error_code ec;
  (void)fs::status(installer, ec);
  if (ec || !fs::exists(installer, ec)) {
    base::log::error(kTarget, "Installer file not found: {}", installer_text);
    return std::unexpected(
        error(ErrorCode::FilesystemError, "Installer file not found: " + installer_text));
  }
  base::log::info(kTarget, "Starting Houdini install: {}", installer_text);
  std::string extension = installer.extension().string();
  if (!extension.empty())
    extension.erase(0, 1);
  if (!base::text::is_valid_utf8(extension))
    extension.clear();
  if (extension != platform::host().sidefx_installer_extension)
    return std::unexpected(error(ErrorCode::ValidationError, extension_message(extension)));

  if (platform::host().os == platform::OsFamily::Windows) {
    if (auto ran = run_windows_installer(installer, sink); !ran)
      return ran;
  } else {
    auto root = environment::houdini_installs_dir();
    if (!root)
      return std::unexpected(std::move(root.error()));
    if (auto ran = run_linux_installer(installer, *root, version, build, sink); !ran)
      return std::unexpected(std::move(ran.error()));
  }
  base::log::info(kTarget, "Houdini install complete");
  emit_install_progress(sink, "install_complete", "Installation complete");
  return {};
}

std::expected<void, AppError> install_managed_build(const fs::path& installer, bool accept_eula,
                                                    const std::string& version,
                                                    const std::string& build_number,
                                                    const SideFxProgressSink& sink) {
  if (!accept_eula)
    return std::unexpected(
        error(ErrorCode::ValidationError, "EULA must be accepted to install Houdini"));
  if (auto installed = install_houdini_build(installer, version, build_number, sink); !installed)
    return std::unexpected(std::move(installed.error()));
  // The record carries the full version, as discovery reports it, so that the install is
  // known as managed; failing to write it fails nothing.
  if (!version.empty()) {
    const std::string full = full_install_version(version, build_number, "").value_or(version);
    const std::string platform_id(platform::host().sidefx_build_platform);
    if (auto db = db::open_db())
      (void)db::insert_managed_installation(*db, full + "_" + platform_id, full, build_number,
                                            platform_id);
  }
  return {};
}

} // namespace desktop::houdini
