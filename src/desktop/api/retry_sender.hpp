// The sender every authenticated cloud call goes through: up to three attempts, with waits
// between them, for time-outs, failures to connect and the statuses of a busy service.
#pragma once

#include "desktop/api/api_client.hpp"
#include "desktop/api/http.hpp"
#include "desktop/api/send_error.hpp"

#include <expected>
#include <optional>
#include <string_view>

namespace desktop::api {

inline constexpr int kSendAttempts = 3;

// What a call says when no attempt got an answer (time-outs, failures to connect).
inline constexpr std::string_view kServiceUnreachable =
    "The Brackenfold service cannot be reached. Check your connection and try again.";

// Sends `method` to the service's `path` with the bearer `token` and the compact JSON `body`
// (with content-type application/json), and returns the answer of status 200 to 299 with its
// body as received. A 401 ends at once (SendUnauthorized, or SendApp for a SideFX-link
// envelope); 429, 502, 503 and 504, time-outs and failures to connect are tried again; any
// other status ends the call with SendStatus, any other transport failure with SendNetwork.
// Attempts that all went unanswered end with SendStatus 0 and `kServiceUnreachable`.
std::expected<api::HttpAnswer, SendError> send_with_retry(const ApiClient& api, Method method,
                                                          std::string_view path,
                                                          std::optional<std::string_view> token,
                                                          std::optional<std::string_view> body);

} // namespace desktop::api
