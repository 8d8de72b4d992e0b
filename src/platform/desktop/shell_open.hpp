// Handing a URL or a file to the user's default program, and showing files in the file
// manager, through xdg-open started directly (never through a shell).
#pragma once

#include "platform/desktop/desktop_error.hpp"

#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform::desktop {

// Starts "xdg-open {target}" detached and does not wait for it: the program it opens may run
// for long. Only a failure to start xdg-open is reported. `target` must not begin with "-".
std::expected<void, DesktopError> open_with_default_program(std::string_view target);

// Opens the folders that hold the given absolute paths, each folder once, in the order met.
std::expected<void, DesktopError>
reveal_in_file_manager(const std::vector<std::filesystem::path>& paths);

} // namespace platform::desktop
