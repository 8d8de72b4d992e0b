// Showing the application's own files to the user: the log folder in the file manager, and a
// file or folder under `~/.brackenfold` with the system's default program.
#pragma once

#include <expected>
#include <string>

#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"

namespace desktop::settings {

// Opens `~/.brackenfold/logs`, made first when it does not exist yet.
std::expected<Unit, AppError> open_logs_dir();

// Opens `path` when it lies under `~/.brackenfold` once its links are followed; anything else
// is refused with a validation_error, so that the page cannot have any file of the user's
// opened (or run) by its default program.
std::expected<Unit, AppError> open_path(const std::string& path);

} // namespace desktop::settings
