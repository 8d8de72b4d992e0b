#include "desktop/auth/sign_in.hpp"

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/http.hpp"
#include "desktop/api/token_exchange_error.hpp"
#include "desktop/db/meta.hpp"

namespace desktop::auth {
namespace {

namespace codec = base::codec;

constexpr std::string_view kAuthTarget = "brackenfold_desktop_lib::commands::auth";
constexpr std::string_view kDeepLinkTarget = "brackenfold_desktop_lib::deep_link";

struct InitiateLoginRequest {
  std::string redirect_uri;
};

struct InitiateLoginResponse {
  std::string auth_url;
  std::string state;
};

struct TokenRequest {
  std::string code;
  std::string state;
};

const codec::RecordDesc& describe(codec::Tag<InitiateLoginRequest>) {
  static const codec::RecordDesc desc = codec::record<InitiateLoginRequest>(
      "InitiateLoginRequest", {codec::field<&InitiateLoginRequest::redirect_uri>("redirectUri")},
      kAuthTarget);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<InitiateLoginResponse>) {
  using R = InitiateLoginResponse;
  static const codec::RecordDesc desc = codec::record<R>(
      "InitiateLoginResponse",
      {codec::field<&R::auth_url>("authUrl"), codec::field<&R::state>("state")}, kAuthTarget);
  return desc;
}

const codec::RecordDesc& describe(codec::Tag<TokenRequest>) {
  static const codec::RecordDesc desc = codec::record<TokenRequest>(
      "TokenRequest",
      {codec::field<&TokenRequest::code>("code"), codec::field<&TokenRequest::state>("state")},
      kAuthTarget);
  return desc;
}

AppError error_of(ErrorCode code, std::string message, std::optional<std::uint16_t> status = {}) {
  return AppError{code, std::move(message), status, std::nullopt};
}

base::http::Request json_post(const api::ApiClient& api, std::string_view path, std::string body) {
  base::http::Request request;
  request.method = "POST";
  request.url = api.url(path);
  request.headers.emplace_back("content-type", "application/json");
  request.body = std::move(body);
  return request;
}

OAuthError internal(std::string description) {
  return OAuthError{"INTERNAL", std::move(description)};
}

// Empties the team caches when another account signed in last, then records this one.
void apply_account_switch(std::string_view user_id) {
  auto db = db::open_db();
  auto switched = db ? db::handle_account_switch(*db, user_id)
                     : std::expected<void, AppError>(std::unexpected(db.error()));
  if (!switched)
    base::log::warn(kAuthTarget, "Account-switch handling failed: {}", switched.error().message);
}

} // namespace

std::expected<std::string, AppError> auth_login_initiate(const api::ApiClient& api,
                                                         OAuthState& oauth_state) {
  auto answer = api::send_request(
      api.http(), json_post(api, "/v1/auth/login/initiate",
                            codec::write_compact(InitiateLoginRequest{std::string(kRedirectUri)})));
  if (!answer) {
    return std::unexpected(
        error_of(ErrorCode::NetworkError, "Failed to initiate login: " + answer.error().message()));
  }
  if (!answer->success()) {
    auto text = api::answer_text(*answer);
    if (!text) {
      return std::unexpected(
          error_of(ErrorCode::NetworkError, "Failed to read error response: " + text.error()));
    }
    return std::unexpected(error_of(ErrorCode::ApiError, "Login initiate failed: " + *text,
                                    static_cast<std::uint16_t>(answer->status)));
  }
  auto text = api::answer_text(*answer);
  auto response = text ? codec::read_json<InitiateLoginResponse>(*text)
                       : std::expected<InitiateLoginResponse, codec::ReadError>(
                             std::unexpected(codec::ReadError{text.error()}));
  if (!response) {
    return std::unexpected(
        error_of(ErrorCode::InternalError,
                 "Failed to parse initiate response: " + response.error().message()));
  }
  oauth_state.set_pending(response->state);
  if (response->auth_url.size() < 8 || !response->auth_url.starts_with("https://"))
    return std::unexpected(
        error_of(ErrorCode::ApiError, "Login initiate returned a non-HTTPS auth URL"));
  return std::move(response->auth_url);
}

std::expected<CredentialsUser, OAuthError> complete_oauth_login(std::string_view code,
                                                                std::string_view state,
                                                                const api::ApiClient& api,
                                                                OAuthState& oauth_state) {
  const std::optional<std::string> pending = oauth_state.take_pending();
  if (!pending || *pending != state)
    return std::unexpected(
        OAuthError{"INVALID_STATE", "Desktop CSRF state did not match the callback"});

  auto answer = api::send_request(
      api.http(),
      json_post(api, "/v1/auth/token",
                codec::write_compact(TokenRequest{std::string(code), std::string(state)})));
  if (!answer)
    return std::unexpected(
        internal("Network error during token exchange: " + answer.error().message()));
  if (!answer->success()) {
    auto body = api::token_exchange_error_from_body(api::answer_text(*answer).value_or(""));
    return std::unexpected(OAuthError{std::move(body.code), std::move(body.message)});
  }
  auto text = api::answer_text(*answer);
  if (!text)
    return std::unexpected(internal("Failed to parse token response: " + text.error()));
  auto tokens = codec::read_json<TokenResponse>(*text);
  if (!tokens)
    return std::unexpected(internal("Failed to parse token response: " + tokens.error().message()));

  Credentials credentials{
      .access_token = std::move(tokens->access_token),
      .refresh_token = std::move(tokens->refresh_token),
      .expires_at = api::expiry_after(api::unix_seconds_now(), tokens->expires_in),
      .token_type = std::move(tokens->token_type),
      .user = {std::move(tokens->user.id), std::move(tokens->user.email),
               std::move(tokens->user.username), std::move(tokens->user.avatar_url)},
  };
  if (auto saved = api::save_credentials(credentials); !saved)
    return std::unexpected(internal(saved.error().message()));
  apply_account_switch(credentials.user.id);
  return std::move(credentials.user);
}

void oauth_callback_task(const api::ApiClient& api, OAuthState& oauth_state, std::string code,
                         std::string state, const SignInHooks& hooks) {
  auto user = complete_oauth_login(code, state, api, oauth_state);
  if (!user) {
    base::log::warn(kDeepLinkTarget, "OAuth token exchange failed: {}", user.error().code);
    if (hooks.failed)
      hooks.failed(user.error());
    return;
  }
  if (hooks.rebuild_tray) {
    if (auto rebuilt = hooks.rebuild_tray(); !rebuilt)
      base::log::warn(kDeepLinkTarget, "Tray rebuild after login failed: {}",
                      rebuilt.error().message);
  }
  base::log::info(kDeepLinkTarget, "OAuth token exchange succeeded; signed in");
  if (hooks.signed_in)
    hooks.signed_in();
}

} // namespace desktop::auth
