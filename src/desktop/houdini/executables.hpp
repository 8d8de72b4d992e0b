// The programs inside a Houdini installation that the launch and the headless runs start: the
// executable of a chosen edition, and the `hython` interpreter.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "desktop/db/launch_editions.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

// The executable stems an edition tries in `bin`, in order ("houdinifx", then "houdini").
std::span<const std::string_view> edition_executable_stems(db::HoudiniEdition edition);
// The edition's name in errors ("Houdini FX").
std::string_view edition_label(db::HoudiniEdition edition);

// The first of the edition's executables (with the host's suffix) that exists in the install's
// `bin`; else houdini_error "{label} launcher not found under {bin}. Install it from the SideFX
// launcher, or pick a different edition."
std::expected<std::filesystem::path, AppError>
executable_for_install(const std::filesystem::path& install, db::HoudiniEdition edition);

// `bin/hython` (with the host's suffix) when it exists; else houdini_error "Could not find
// hython for the Houdini install at {} (looked for {})".
std::expected<std::filesystem::path, AppError> hython_path(const std::filesystem::path& install);

} // namespace desktop::houdini
