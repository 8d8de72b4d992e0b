#include "platform/desktop/autostart.hpp"

#include "platform/desktop/desktop_entry.hpp"
#include "platform/xdg_dirs.hpp"

namespace platform::desktop {

std::expected<std::filesystem::path, DesktopError> autostart_entry_path(std::string_view app_name) {
  if (!valid_entry_name(app_name)) {
    return std::unexpected(
        DesktopError{FileFailure{"name the start-at-login entry", std::string(app_name),
                                 std::make_error_code(std::errc::invalid_argument)}});
  }
  const auto config = xdg::config_home();
  if (!config)
    return std::unexpected(DesktopError{NoUserFolder{}});
  return *config / "autostart" / (std::string(app_name) + ".desktop");
}

} // namespace platform::desktop
