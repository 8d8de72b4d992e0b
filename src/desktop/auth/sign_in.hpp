// The browser sign-in: its start (the authorization address the front-end opens, with the
// state the callback must bring back) and its end (the callback's code exchanged for tokens,
// saved as the stored sign-in, and the account-switch rule applied).
#pragma once

#include "desktop/api/api_client.hpp"
#include "desktop/auth/credentials.hpp"
#include "desktop/auth/oauth_state.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/credentials.hpp"

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace desktop::auth {

inline constexpr std::string_view kRedirectUri = "brackenfold://callback";

// Asks the service to begin a sign-in for kRedirectUri, keeps its state as the pending one and
// returns the authorization address (https only).
std::expected<std::string, AppError> auth_login_initiate(const api::ApiClient& api,
                                                         OAuthState& oauth_state);

// Ends the sign-in whose callback brought `code` and `state`: the state must be the pending
// one, byte for byte (the pending state is cleared either way); then the code is exchanged for
// tokens at /v1/auth/token and the new sign-in saved. Returns the signed-in user.
std::expected<CredentialsUser, OAuthError> complete_oauth_login(std::string_view code,
                                                                std::string_view state,
                                                                const api::ApiClient& api,
                                                                OAuthState& oauth_state);

// What the end of a sign-in tells the rest of the application.
struct SignInHooks {
  // Rebuilds the tray menu, whose recent projects follow the signed-in account.
  std::function<std::expected<void, AppError>()> rebuild_tray;
  // Emits "auth-success-event".
  std::function<void()> signed_in;
  // Emits "o-auth-error".
  std::function<void(const OAuthError&)> failed;
};

// The sign-in callback task: completes the sign-in, then rebuilds the tray and reports
// success, or reports the failure.
void oauth_callback_task(const api::ApiClient& api, OAuthState& oauth_state, std::string code,
                         std::string state, const SignInHooks& hooks);

} // namespace desktop::auth
