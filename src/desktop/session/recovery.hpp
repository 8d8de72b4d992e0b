// Autosave recovery: the autosave, backup and crash files Houdini may have left in its usual
// folders, and a copy of one of them to a new file beside it. Nothing found is ever changed.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/session/recovery_candidate.hpp"

namespace desktop::session {

// The folders scanned, sorted by path without duplicates: HOUDINI_TEMP_DIR and its
// `houdini_temp`, `houdini_temp` in the temporary folder, the temporary folder itself, and the
// `backup` folder of every "houdini*" folder in the home folder.
std::vector<std::filesystem::path> recovery_scan_folders();

// The kind of a file by its name ("autosave", "backup", "crash"), or "" when it is none.
std::string_view recovery_kind(std::string_view file_name);

// Every candidate of the scan folders (not their subfolders), newest first. Never fails.
std::vector<RecoveryCandidate> scan_recovery_candidates();

// Copies a candidate of a fresh scan to "{stem}-recovered-{unix seconds}.{ext}" beside it and
// returns the new path; never overwrites anything. Fails with validation_error.
std::expected<std::string, AppError> recover_copy(std::string_view path);

} // namespace desktop::session
