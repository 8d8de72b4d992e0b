#include "desktop/commands/auth/credentials_commands.hpp"

#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "platform/os_error.hpp"

#include <filesystem>

namespace desktop::commands::auth {
namespace {
constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::auth";

AppError internal_error(std::string message) {
  return AppError{ErrorCode::InternalError, std::move(message), std::nullopt, std::nullopt};
}
} // namespace

std::expected<std::optional<Credentials>, AppError> get_credentials_command() {
  auto credentials = api::get_credentials();
  if (!credentials)
    return std::unexpected(internal_error(credentials.error().message()));
  return std::move(*credentials);
}

std::expected<void, AppError>
clear_credentials(const std::function<std::expected<void, AppError>()>& rebuild_tray) {
  auto path = api::credentials_path();
  if (!path)
    return std::unexpected(internal_error(path.error().message()));
  std::error_code ec;
  if (std::filesystem::exists(*path, ec) && !ec) {
    // A folder in the file's place is not removed: that would not be signing out.
    if (std::filesystem::is_directory(*path, ec))
      ec = std::make_error_code(std::errc::is_a_directory);
    else
      std::filesystem::remove(*path, ec);
    if (ec)
      return std::unexpected(
          internal_error("Failed to remove credentials file: " + platform::os_error_text(ec)));
  }
  if (rebuild_tray) {
    if (auto rebuilt = rebuild_tray(); !rebuilt)
      base::log::warn(kTarget, "Tray rebuild after logout failed: {}", rebuilt.error().message);
  }
  return {};
}

} // namespace desktop::commands::auth
