// The current user's home (profile) folder.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The home folder: `HOME` when set and not empty, otherwise the password database's entry
// for the current user. None when neither resolves.
std::optional<std::filesystem::path> home_dir();

} // namespace platform
