// Renewal of the stored tokens at the cloud service's refresh endpoint, after a 401. One
// request, never retried; the stored user is kept and the rest of the record replaced.
#pragma once

#include "base/error/error_family.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/api/types/app_error.hpp"
#include "desktop/api/types/credentials.hpp"
#include "desktop/utils/http.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace desktop::api {

// The service refused the renewal (a status from 400 to 499). The stored file is unchanged.
struct RefreshRejected {
  std::string message() const { return "the service refused the token refresh"; }
};

// Any other failure: the request failed, the service failed, the answer did not read, or the
// stored sign-in was gone or could not be saved.
struct RefreshFailed {
  std::string text;
  std::string message() const { return text; }
};

// A failure like RefreshFailed whose cause is an answer that did not read as RefreshResponse:
// "parse failed: {}". Kept apart for the front-end's own renewal, which words it otherwise.
struct RefreshUnreadable {
  std::string description;
  std::string message() const { return "parse failed: " + description; }
};

using RefreshError = base::ErrorFamily<RefreshRejected, RefreshFailed, RefreshUnreadable>;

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
std::expected<RefreshResponse, BodyError> read_refresh_response(const utils::HttpAnswer& answer);

// After a 401 met with `used`: renews once for all callers that meet it together. A caller
// that waited while another renewed takes the token now stored instead of renewing again.
std::expected<std::string, RefreshError> renew_after_unauthorized(const ApiClient& api,
                                                                  const Credentials& used);

} // namespace desktop::api
