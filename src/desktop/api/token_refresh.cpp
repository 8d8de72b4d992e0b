#include "desktop/api/token_refresh.hpp"

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/error_mapping.hpp"

namespace desktop::api {
namespace {

struct RefreshRequest {
  std::string refresh_token;
};

const base::codec::RecordDesc& describe(base::codec::Tag<RefreshRequest>) {
  static const base::codec::RecordDesc desc = base::codec::record<RefreshRequest>(
      "RefreshRequest", {base::codec::field<&RefreshRequest::refresh_token>("refresh_token")},
      "brackenfold_desktop_lib::api");
  return desc;
}

RefreshError failed(std::string text) {
  return RefreshFailed{std::move(text)};
}

// Keeps what the renewal presented and how it ended, for the callers waiting on the lock.
std::expected<Credentials, RefreshError> record(RenewalState& renewal, std::string_view presented,
                                                std::expected<Credentials, RefreshError> outcome) {
  renewal.presented = presented;
  renewal.failure = outcome ? std::nullopt : std::optional<RefreshError>(outcome.error());
  renewal.finished.fetch_add(1);
  return outcome;
}

// The service refused this refresh token itself already: presenting it again cannot succeed,
// and a single-use token presented twice can end the sign-in on the service's side. A refusal
// for another reason (408, 429) leaves the token to be tried again by a later call.
const RefreshRejected* refused_before(const RenewalState& renewal, std::string_view refresh_token) {
  if (renewal.finished.load() == 0 || renewal.presented != refresh_token || !renewal.failure)
    return nullptr;
  const auto* rejected = renewal.failure->get_if<RefreshRejected>();
  return rejected && rejected->refuses_token() ? rejected : nullptr;
}

} // namespace

std::expected<RefreshResponse, BodyError> read_refresh_response(const api::HttpAnswer& answer) {
  auto text = api::answer_text(answer);
  if (!text)
    return std::unexpected(BodyError{std::move(text.error())});
  auto response = base::codec::read_json<RefreshResponse>(*text);
  if (!response)
    return std::unexpected(BodyError{response.error().message()});
  return std::move(*response);
}

std::expected<Credentials, RefreshError> refresh_credentials(const ApiClient& api,
                                                             std::string_view refresh_token) {
  base::http::Request request;
  request.method = "POST";
  request.url = api.url("/v1/auth/refresh");
  request.headers.emplace_back("content-type", "application/json");
  request.body = base::codec::write_compact(RefreshRequest{std::string(refresh_token)});
  auto answer = api::send_request(api.http(), request);
  if (!answer)
    return std::unexpected(failed("request failed: " + answer.error().message()));
  if (answer->status >= 400 && answer->status <= 499)
    return std::unexpected(RefreshRejected{answer->status});
  if (!answer->success())
    return std::unexpected(failed("server returned " + api::status_with_reason(answer->status)));
  auto renewed = read_refresh_response(*answer);
  if (!renewed)
    return std::unexpected(RefreshUnreadable{renewed.error().message()});

  auto stored = get_credentials();
  if (!stored)
    return std::unexpected(failed(stored.error().message()));
  if (!*stored)
    return std::unexpected(failed("no stored credentials"));
  Credentials credentials{
      .access_token = std::move(renewed->access_token),
      .refresh_token = std::move(renewed->refresh_token),
      .expires_at = expiry_after(unix_seconds_now(), renewed->expires_in),
      .token_type = std::move(renewed->token_type),
      .user = std::move((*stored)->user),
  };
  if (auto saved = save_credentials(credentials); !saved)
    return std::unexpected(failed(saved.error().message()));
  return credentials;
}

std::expected<std::string, RefreshError> refresh_tokens(const ApiClient& api,
                                                        std::string_view refresh_token) {
  auto renewed = refresh_credentials(api, refresh_token);
  if (!renewed)
    return std::unexpected(std::move(renewed.error()));
  return std::move(renewed->access_token);
}

std::expected<Credentials, AppError> refresh_stored_credentials(const ApiClient& api) {
  RenewalState& renewal = api.renewal();
  std::lock_guard lock(renewal.lock);
  auto stored = require_credentials();
  if (!stored)
    return std::unexpected(std::move(stored.error()));
  const RefreshRejected* refused = refused_before(renewal, stored->refresh_token);
  std::expected<Credentials, RefreshError> renewed =
      refused
          ? std::expected<Credentials, RefreshError>(std::unexpected(*refused))
          : record(renewal, stored->refresh_token, refresh_credentials(api, stored->refresh_token));
  if (renewed)
    return std::move(*renewed);
  if (renewed.error().is<RefreshRejected>())
    return std::unexpected(not_authenticated());
  std::string message = renewed.error().is<RefreshUnreadable>()
                            ? "Failed to parse refresh response: " +
                                  renewed.error().get_if<RefreshUnreadable>()->description
                            : "Token refresh failed: " + renewed.error().message();
  return std::unexpected(
      AppError{ErrorCode::ApiError, std::move(message), std::nullopt, std::nullopt});
}

std::expected<std::string, RefreshError> renew_after_unauthorized(const ApiClient& api,
                                                                  const Credentials& used,
                                                                  std::uint64_t renewals_seen) {
  RenewalState& renewal = api.renewal();
  std::lock_guard lock(renewal.lock);
  auto current = get_credentials();
  if (current && *current && (*current)->access_token != used.access_token)
    return std::move((*current)->access_token);
  if (const RefreshRejected* refused = refused_before(renewal, used.refresh_token))
    return std::unexpected(*refused);
  // A renewal with the same refresh token ended while this caller waited: its outcome is this
  // caller's too. Its success shows above as a new stored token, unless the sign-in is gone.
  if (renewal.finished.load() > renewals_seen && renewal.presented == used.refresh_token) {
    if (renewal.failure)
      return std::unexpected(*renewal.failure);
    return std::unexpected(RefreshFailed{"no stored credentials"});
  }
  auto renewed = record(renewal, used.refresh_token, refresh_credentials(api, used.refresh_token));
  if (!renewed)
    return std::unexpected(std::move(renewed.error()));
  return std::move(renewed->access_token);
}

} // namespace desktop::api
