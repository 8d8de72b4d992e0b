// The current user's home (profile) folder.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The home folder: `HOME` when set and not empty, otherwise the password database's entry
// for the current user. None when neither resolves.
std::optional<std::filesystem::path> home_dir();

// The USERPROFILE folder, when that variable is set (the package manager's home lies below it).
std::optional<std::filesystem::path> userprofile_dir();

} // namespace platform
