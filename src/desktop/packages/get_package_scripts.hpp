// The scripts of a package that the user may start from the user interface.
#pragma once

#include <expected>

#include "desktop/packages/package_script_types.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/records/app_error.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {

// The display name, version and user-facing scripts of a manifest (no hooks, no plain-form or
// unlabelled scripts, none without a command for this system), in table order.
PackageScripts package_scripts_of(const ::zel::package::PackageManifest& manifest);

// The scripts of the package the source names, read from its manifest.
std::expected<PackageScripts, AppError> read_package_scripts(const PackageScriptsSource& source);

} // namespace desktop::packages
