// get_credentials, clear_credentials, user_get_profile, user_get_library and org_list.
#include "desktop/auth/stored_credentials.hpp"
#include "desktop/commands/auth/auth_commands.hpp"
#include "desktop/commands/organizations/organization_commands.hpp"
#include "desktop/remote_api/handlers/result.hpp"

namespace desktop::remote_api {

// The signed-in user and the session's expiry; the tokens never leave the application.
HandlerResult handle_get_credentials(const webview::AppHandle& app, nlohmann::json) {
  auto credentials = auth::read_credentials_for_page();
  if (!credentials) {
    return std::unexpected(
        AppError{ErrorCode::InternalError, std::move(credentials.error().message)});
  }
  if (!*credentials)
    return nlohmann::json(nullptr);
  const Credentials& stored = **credentials;
  auto optional_text = [](const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  };
  return nlohmann::json{
      {"expiresAt", stored.expires_at},
      {"tokenType", stored.token_type},
      {"user",
       {{"id", stored.user.id},
        {"email", stored.user.email},
        {"username", optional_text(stored.user.username)},
        {"avatarUrl", optional_text(stored.user.avatar_url)}}},
  };
}

HandlerResult handle_clear_credentials(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::auth::clear_credentials_command(context_of(app)));
}

HandlerResult handle_user_get_profile(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::auth::user_get_profile_command(context_of(app)));
}

HandlerResult handle_user_get_library(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::auth::user_get_library_command(context_of(app)));
}

HandlerResult handle_org_list(const webview::AppHandle& app, nlohmann::json) {
  return to_result(commands::organizations::org_list_command(context_of(app)));
}

} // namespace desktop::remote_api
