// Starting one declared script of a package: its command for this system in the package root,
// with ZEL_PACKAGE_ROOT and the script's Python environment, its output copied into the log.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/records/app_error.hpp"
#include "platform/process/process.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {

inline constexpr std::string_view kPackageScriptsTarget =
    "brackenfold_desktop_lib::commands::package_scripts";

// Refuses the reserved names ("bf_..."), a script the manifest does not declare and one
// without a command for this system (package_error each), then prepares its environment and
// starts it. `label` heads its log lines. Runs on a thread of the runtime.
std::expected<platform::Child, AppError>
start_package_script(const std::filesystem::path& root,
                     const ::zel::package::PackageManifest& manifest, std::string_view script_name,
                     std::string_view label);

} // namespace desktop::packages
