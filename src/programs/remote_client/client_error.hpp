// What can go wrong when a program shipped beside the application speaks to its remote-control
// API, one kind per struct: nothing answers, something else answers, something takes the
// connection and never answers, no token to send, the token refused, the API's own error answer,
// the request given up on, or another failure on the way.
#pragma once

#include "base/error/error_family.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace programs::remote_client {

// Nothing accepts a connection on the API's port: the application is not running, or its
// remote-control API is switched off.
struct NotRunning {
  std::uint16_t port = 0;
  std::string message() const;
};

// Something answers on the API's port that is not the application: another program holds the
// port. `status` is its answer's HTTP status, 0 when it does not speak HTTP.
struct NotBrackenfold {
  std::uint16_t port = 0;
  int status = 0;
  std::string message() const;
};

// Something took the connection on the API's port and did not answer a request in `seconds`,
// one the application answers at once.
struct NoAnswer {
  std::uint16_t port = 0;
  long long seconds = 0;
  std::string message() const;
};

// Something listens on the API's port but has not taken the connection in `seconds`, where the
// application takes it at once: another program holds the port and leaves its connections waiting
// (its queue of them is full), or the application no longer responds.
struct NotAccepted {
  std::uint16_t port = 0;
  long long seconds = 0;
  std::string message() const;
};

// No token was handed over and none is stored where the application writes it: `kept_file`,
// which it keeps whenever its API is on (none when the home folder is unknown).
struct TokenMissing {
  std::optional<std::filesystem::path> kept_file = {};
  std::string message() const;
};

// The token file named cannot be read, or holds no token.
struct TokenFileUnreadable {
  std::filesystem::path path;
  std::string reason;
  std::string message() const;
};

// The API's guard turned the token away (401 without an error code); `text` is its own words.
struct TokenRefused {
  std::string text;
  std::string message() const;
};

// The API answered the request with an error: a command's failure ({"error": {"code",
// "message", ...}}), a rejection of the request, or a plain-text refusal of its body.
struct ApiError {
  int status = 0;
  // The error's code ("validation_error", "network_error" ...); empty when the answer has none.
  std::string code = {};
  // The error's message as the API gave it.
  std::string text = {};
  // The whole answer's body, for callers that show the error's details.
  std::string body = {};
  std::string message() const;
};

// The caller stopped waiting for the answer.
struct Cancelled {
  std::string message() const;
};

// The request failed on its way: the connection broke, or the answer was not what the API
// sends.
struct TransportFailed {
  std::uint16_t port = 0;
  std::string detail;
  std::string message() const;
};

// "HTTP 404 Not Found"; "HTTP 599" for a status without a reason phrase.
std::string http_status_text(int status);

using ClientError =
    base::ErrorFamily<NotRunning, NotBrackenfold, NoAnswer, NotAccepted, TokenMissing,
                      TokenFileUnreadable, TokenRefused, ApiError, Cancelled, TransportFailed>;

} // namespace programs::remote_client
