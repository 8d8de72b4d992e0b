#include "desktop/api/credentials_store.hpp"

#include "base/codec/json.hpp"
#include "base/fs/atomic_write.hpp"
#include "base/fs/read_text_file.hpp"
#include "desktop/api/error_mapping.hpp"
#include "desktop/environment/env.hpp"
#include "platform/os_error.hpp"

#include <limits>

namespace desktop::api {

std::string CredentialsWriteFailed::message() const {
  return "Failed to write credentials file: " + platform::os_error_text(code);
}

std::expected<std::filesystem::path, CredentialsError> credentials_path() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(HomeUnknown{home.error().message});
  return *home / "credentials.json";
}

std::expected<std::optional<Credentials>, CredentialsError> get_credentials() {
  auto path = credentials_path();
  if (!path)
    return std::unexpected(std::move(path.error()));
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec) || ec)
    return std::optional<Credentials>();
  auto text = base::fs::read_text_file(*path);
  if (!text)
    return std::unexpected(CredentialsReadFailed{text.error().error.message()});
  auto credentials = base::codec::read_json<Credentials>(*text);
  if (!credentials)
    return std::unexpected(CredentialsParseFailed{std::move(credentials.error())});
  return std::optional<Credentials>(std::move(*credentials));
}

std::expected<Credentials, AppError> require_credentials() {
  auto credentials = get_credentials();
  if (!credentials) {
    return std::unexpected(AppError{ErrorCode::InternalError, credentials.error().message(),
                                    std::nullopt, std::nullopt});
  }
  if (!*credentials)
    return std::unexpected(not_authenticated());
  return std::move(**credentials);
}

std::optional<std::string> current_user_id() {
  auto credentials = get_credentials();
  if (!credentials || !*credentials)
    return std::nullopt;
  return std::move((*credentials)->user.id);
}

std::expected<void, CredentialsError> save_credentials(const Credentials& credentials) {
  const std::string text = base::codec::write_compact(credentials);
  auto path = credentials_path();
  if (!path)
    return std::unexpected(std::move(path.error()));
  if (auto written = environment::atomic_write(*path, text, base::fs::kPrivateFileMode); !written)
    return std::unexpected(CredentialsWriteFailed{written.error()});
  return {};
}

std::int64_t expiry_after(std::int64_t now, std::int64_t seconds) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(now, seconds, &sum))
    return seconds > 0 ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
  return sum;
}

} // namespace desktop::api
