// The Linux install: SideFX's Linux archive unpacked into a private temporary folder and its
// own installer script run non-interactively into the user's Houdini folder
// (`~/.brackenfold/houdini/hfs<version>`), without administrator rights.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/houdini/progress.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

// The installer script's arguments for an unattended install into `target`: the licence
// date accepted, the folder made, and nothing installed outside it (no licence server, menus,
// symlinks or services).
std::vector<std::string> linux_installer_args(std::string_view target);

// The folder a build installs into: "hfs" followed by the full version.
std::string install_folder_name(std::string_view full_version);

// The full version of the build being installed: `version` when it has three or more parts,
// else `version` and `build` joined, else the version in the unpacked folder's name.
std::optional<std::string> full_install_version(std::string_view version, std::string_view build,
                                                std::string_view unpacked_folder_name);

// Unpacks the archive, runs its installer into `root`/hfs<version> and checks that an
// installation stands there afterwards. Returns the install folder.
std::expected<std::filesystem::path, AppError>
run_linux_installer(const std::filesystem::path& archive, const std::filesystem::path& root,
                    std::string_view version, std::string_view build,
                    const SideFxProgressSink& sink);

} // namespace desktop::houdini
