// Renewal of the stored tokens at the cloud service's refresh endpoint, after a 401. One
// request, never retried; the stored user is kept and the rest of the record replaced.
#pragma once

#include "desktop/api/api_client.hpp"
#include "desktop/api/http.hpp"
#include "desktop/api/renewal_state.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/credentials.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace desktop::api {

// The answer's body could not be received, or is not the record expected.
struct BodyError {
  std::string description;
  std::string message() const { return description; }
};

// POSTs {"refresh_token": ...} to /v1/auth/refresh and saves the renewed credentials; returns
// the new access token. A renewal that ends after a sign-out does not bring the file back.
std::expected<std::string, RefreshError> refresh_tokens(const ApiClient& api,
                                                        std::string_view refresh_token);

// The same renewal, returning the renewed credentials as saved.
std::expected<Credentials, RefreshError> refresh_credentials(const ApiClient& api,
                                                             std::string_view refresh_token);

// The front-end's own renewal: presents the stored refresh token under the lock of the renewals
// after a 401, so that a single-use token is never presented twice. unauthorized "Not
// authenticated" when signed out or refused; api_error "Failed to parse refresh response: {}"
// for an answer that does not read and "Token refresh failed: {}" for any other failure.
std::expected<Credentials, AppError> refresh_stored_credentials(const ApiClient& api);

// The whole body of a renewal's answer as a RefreshResponse.
std::expected<RefreshResponse, BodyError> read_refresh_response(const api::HttpAnswer& answer);

// After a 401 met with `used`: renews once for all callers that meet it together.
// `renewals_seen` is the client's count of finished renewals before the caller sent its
// request. A caller that waited while another renewed takes that renewal's outcome, success or
// failure, and a refresh token the service refused is never presented again.
std::expected<std::string, RefreshError> renew_after_unauthorized(const ApiClient& api,
                                                                  const Credentials& used,
                                                                  std::uint64_t renewals_seen);

} // namespace desktop::api
