// The handler of a URL scheme on a freedesktop.org desktop: a desktop entry in the user's
// applications folder that names "x-scheme-handler/{scheme}", made the default with xdg-mime.
#pragma once

#include "platform/desktop/desktop_error.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::desktop {

// "$XDG_DATA_HOME/applications".
std::expected<std::filesystem::path, DesktopError> applications_dir();

// "x-scheme-handler/{scheme}".
std::string scheme_mime_type(std::string_view scheme);

// Makes the entry `desktop_file` (a file name in the applications folder) the default
// handler of the scheme: "xdg-mime default {desktop_file} x-scheme-handler/{scheme}".
std::expected<void, DesktopError> set_default_scheme_handler(std::string_view desktop_file,
                                                             std::string_view scheme);

// The desktop file name that handles the scheme now, empty when none does.
std::expected<std::string, DesktopError> default_scheme_handler(std::string_view scheme);

} // namespace platform::desktop
