// How token renewals after a 401 end, and what the client keeps of the last one: one renewal
// runs at a time, and callers that met the 401 while it ran take its outcome instead of
// presenting the same refresh token again.
#pragma once

#include "base/error/error_family.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace desktop::api {

// The service refused the renewal (a status from 400 to 499). The stored file is unchanged.
struct RefreshRejected {
  int status = 0;
  std::string message() const { return "the service refused the token refresh"; }
  // 400 or 401: the token itself was refused, and presenting it again cannot succeed. Other
  // refusals (a time-out, too many requests) say nothing about the token.
  bool refuses_token() const { return status == 400 || status == 401; }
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

struct RenewalState {
  // Held while a renewal runs, and while its record is read or written.
  std::mutex lock;
  // Renewals finished so far; read without the lock by a caller before it sends, so that it
  // can tell later whether a renewal ended while it waited.
  std::atomic<std::uint64_t> finished{0};
  // The refresh token the last renewal presented, and its failure (none when it succeeded).
  std::string presented;
  std::optional<RefreshError> failure;
};

} // namespace desktop::api
