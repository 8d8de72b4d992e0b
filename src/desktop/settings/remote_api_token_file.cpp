#include "desktop/settings/remote_api_token_file.hpp"

#include "base/fs/atomic_write.hpp"
#include "base/text/utf8.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/settings/settings_store.hpp"
#include "platform/os_error.hpp"

#include <fmt/format.h>

namespace desktop::settings {

std::expected<std::filesystem::path, AppError> remote_api_token_path() {
  auto home = environment::app_home_dir();
  if (!home)
    return std::unexpected(std::move(home.error()));
  return *home / "remote-api-token";
}

std::expected<void, AppError> write_remote_api_token_file() {
  auto token = get_or_create_remote_api_token();
  if (!token)
    return std::unexpected(std::move(token.error()));
  auto path = remote_api_token_path();
  if (!path)
    return std::unexpected(std::move(path.error()));
  if (auto written = environment::atomic_write(*path, *token, base::fs::kPrivateFileMode); !written)
    return std::unexpected(
        AppError{ErrorCode::FilesystemError,
                 fmt::format("Failed to write {}: {}", base::text::path_to_utf8_lossy(*path),
                             platform::os_error_text(written.error())),
                 std::nullopt, std::nullopt});
  return {};
}

} // namespace desktop::settings
