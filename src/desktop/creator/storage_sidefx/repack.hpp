// The archive that SideFX package hosting receives: the normalised package JSON first, then the
// package's files moved under a folder named after the package. Written to a file, one entry at
// a time, so that neither archive is held in memory.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::creator::storage_sidefx {

// Writes to `output`: `<name>.json` holding `package_json`, the folder `<name>/`, then every
// entry of `input` in its order under `<name>/` (kept where it is already there), leaving out a
// top-level `<name>.json` and any name already written. Files are deflated (level 6, mode 0644),
// folders carry mode 0755, and every entry the time `modified`.
std::expected<void, AppError> repack_for_sidefx(const std::filesystem::path& input,
                                                std::string_view name,
                                                std::string_view package_json,
                                                const std::filesystem::path& output,
                                                std::chrono::sys_seconds modified);

} // namespace desktop::creator::storage_sidefx
