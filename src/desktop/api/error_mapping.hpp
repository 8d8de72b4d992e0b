// The cloud service's failures as the errors commands return: the wait a busy service asks
// for, the SideFX-link envelopes it sends with any status, and the mapping of every failed
// send to its AppError.
#pragma once

#include "base/http/header.hpp"
#include "desktop/api/send_error.hpp"
#include "desktop/records/app_error.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace desktop::api {

inline constexpr std::string_view kNotAuthenticated = "Not authenticated";

// unauthorized "Not authenticated", status 401: signed out, or the service refused the
// tokens.
AppError not_authenticated();

// The wait after a 429, 502, 503 or 504 answer on attempt `attempt` (from 0): the
// `retry-after` header's whole seconds, capped at 60, when it is one; else 500 ms × 2^attempt.
std::chrono::milliseconds parse_retry_after(const base::http::Headers& headers, int attempt);

// sidefx_not_linked with the given status when the body is an envelope whose code is
// "SIDEFX_REAUTH_REQUIRED" or "SIDEFX_NOT_LINKED"; none for any other body.
std::optional<AppError> api_error_from_envelope(std::string_view body, std::uint16_t status);

// The AppError a command returns for a failed send.
AppError api_error_from_response(const SendError& error);

} // namespace desktop::api
