#include "desktop/commands/auth/auth_commands.hpp"

#include "desktop/api/api_client.hpp"
#include "desktop/api/token_refresh.hpp"
#include "desktop/auth/oauth_state.hpp"
#include "desktop/auth/sign_in.hpp"
#include "desktop/auth/stored_credentials.hpp"
#include "desktop/auth/tray_refresh.hpp"
#include "desktop/auth/user_library.hpp"
#include "desktop/context/managed_state.hpp"

namespace desktop::commands::auth {

std::expected<std::string, AppError>
auth_login_initiate_command(const context::CommandContext& context) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  auto oauth_state = context::managed_state<desktop::auth::OAuthState>(context);
  if (!oauth_state)
    return std::unexpected(std::move(oauth_state.error()));
  return desktop::auth::auth_login_initiate(**api, **oauth_state);
}

std::expected<Credentials, AppError>
auth_refresh_token_command(const context::CommandContext& context) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  auto renewed = api::refresh_stored_credentials(**api);
  if (!renewed)
    return std::unexpected(std::move(renewed.error()));
  return desktop::auth::without_tokens(std::move(*renewed));
}

std::expected<std::optional<Credentials>, AppError>
get_credentials_for_page(const context::CommandContext&) {
  return desktop::auth::read_credentials_for_page();
}

std::expected<Unit, AppError> clear_credentials_command(const context::CommandContext& context) {
  const desktop::auth::TrayRefresh* tray =
      context.app != nullptr ? context.app->try_state<desktop::auth::TrayRefresh>() : nullptr;
  auto cleared = desktop::auth::clear_credentials(tray != nullptr ? tray->rebuild : nullptr);
  if (!cleared)
    return std::unexpected(std::move(cleared.error()));
  return Unit{};
}

std::expected<FullUserProfile, AppError>
user_get_profile_command(const context::CommandContext& context) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return desktop::auth::user_get_profile(**api);
}

std::expected<std::vector<UserLibraryItem>, AppError>
user_get_library_command(const context::CommandContext& context) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return desktop::auth::user_get_library(**api);
}

} // namespace desktop::commands::auth
