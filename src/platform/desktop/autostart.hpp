// Start at login on a freedesktop.org desktop: an entry in the user's XDG autostart folder.
#pragma once

#include "platform/desktop/desktop_error.hpp"

#include <expected>
#include <filesystem>
#include <string_view>

namespace platform::desktop {

// "$XDG_CONFIG_HOME/autostart/{app_name}.desktop".
std::expected<std::filesystem::path, DesktopError> autostart_entry_path(std::string_view app_name);

} // namespace platform::desktop
