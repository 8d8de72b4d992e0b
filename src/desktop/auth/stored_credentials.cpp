#include "desktop/auth/stored_credentials.hpp"

#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/web_url.hpp"
#include "platform/os_error.hpp"

#include <filesystem>

namespace desktop::auth {
namespace {
constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::auth";

AppError internal_error(std::string message) {
  return AppError{ErrorCode::InternalError, std::move(message), std::nullopt, std::nullopt};
}
} // namespace

std::expected<std::optional<Credentials>, AppError> read_stored_credentials() {
  auto credentials = api::get_credentials();
  if (!credentials)
    return std::unexpected(internal_error(credentials.error().message()));
  return std::move(*credentials);
}

Credentials without_tokens(Credentials credentials) {
  credentials.access_token.clear();
  credentials.refresh_token.clear();
  return credentials;
}

std::expected<std::optional<Credentials>, AppError> read_credentials_for_page() {
  auto stored = read_stored_credentials();
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  if (!*stored)
    return std::nullopt;
  Credentials credentials = without_tokens(std::move(**stored));
  credentials.user.avatar_url = api::web_url_or_none(std::move(credentials.user.avatar_url));
  return credentials;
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

} // namespace desktop::auth
