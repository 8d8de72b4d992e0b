// The error record of a refused sign-in token exchange, read from the answer's body.
#pragma once

#include "desktop/records/api_error_body.hpp"

#include <string_view>

namespace desktop::api {

// The service's own error when the body is its error envelope; otherwise code "INTERNAL" with
// "Token exchange failed with an empty response" (a body of length zero) or "Token exchange
// failed: " and the body's first 500 characters.
SignInApiErrorBody token_exchange_error_from_body(std::string_view body);

} // namespace desktop::api
