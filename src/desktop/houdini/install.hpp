// Installing a downloaded Houdini build silently: the checks the command makes, the host's
// install run (the elevated NSIS installer on Windows, the archive's installer script into the
// user's folder on Linux), its progress, and the managed-installation record.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "desktop/houdini/progress.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

// The steps after the licence check: the installer must exist and have the host's installer
// extension; then the host's run. Reports "installing", then "install_complete" on success.
// `version` and `build` name the build where the host chooses the install folder.
std::expected<void, AppError> install_houdini_build(const std::filesystem::path& installer,
                                                    std::string_view version,
                                                    std::string_view build,
                                                    const SideFxProgressSink& sink);

// The whole install as the user asks for it: validation_error "EULA must be accepted to
// install Houdini" unless accepted; after a successful install, the managed record of `version`
// (when given), whose failure fails nothing.
std::expected<void, AppError> install_managed_build(const std::filesystem::path& installer,
                                                    bool accept_eula, const std::string& version,
                                                    const std::string& build_number,
                                                    const SideFxProgressSink& sink);

} // namespace desktop::houdini
