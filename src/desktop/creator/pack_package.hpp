// Packs a local package folder into a release archive in the app's
// archives folder, signed with the user's key when there is one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "desktop/creator/local_package.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::creator {

// Reads `<path>/zel.toml` (failures as the manifest loader's), packs every kept file under
// `<slug>/` beside the generated Houdini package file `<slug>.json` (unless the folder has its
// own at the top) into `~/.brackenfold/archives`, and signs it with `~/.zel/signing-key.bin`
// when that file holds a usable key. A native package is packed for this host's platform.
std::expected<PackResult, AppError> pack_local_package(const std::filesystem::path& folder);

} // namespace desktop::creator
