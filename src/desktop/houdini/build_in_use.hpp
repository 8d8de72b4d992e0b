// The check before a Houdini build's files are replaced or removed: a running program that runs
// from the build or maps its libraries (a Houdini the program follows or not, hython, a tool)
// would break, or stop the installer halfway with "Text file busy".
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::houdini {

// houdini_error "Cannot {doing} {folder}: its files are in use by process {pid} ({program})
// [and ...]. Quit {it|them} and try again." for the first folder in use; nothing when none is
// (or when a folder does not exist).
std::expected<void, AppError> refuse_builds_in_use(std::span<const std::filesystem::path> folders,
                                                   std::string_view doing);

} // namespace desktop::houdini
