// What can go wrong with an HTTP request, one kind per struct: a URL or header the client will
// not send, a transfer that failed or took too long, one that was cancelled, an answer larger
// than allowed, a file that could not take a download, and a status the caller refuses.
#pragma once

#include "base/error/error_family.hpp"
#include "base/fs/io_op.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace base::http {

// The URL is not http or https (or not https when only that is allowed), also when a redirect
// leads there, or it cannot be parsed.
struct UnsupportedUrl {
  std::string url;
  // "https" when only HTTPS is allowed, otherwise "http or https".
  std::string allowed;
  std::string message() const;
};

// A header name that is not a token, or a value with a control character in it. The value is
// never shown: it may be a secret.
struct InvalidHeader {
  std::string name;
  std::string message() const;
};

struct TransferFailed {
  std::string url;
  // The transfer library's own description of the failure.
  std::string detail;
  // The status of the response whose head had arrived when the failure came; 0 when none had.
  int status = 0;
  // No connection could be made: the name did not resolve, the server refused or could not
  // be reached, a proxy refused the tunnel to it, or the TLS handshake failed. Such a request
  // never reached the server.
  bool connect_failed = false;
  std::string message() const;
};

struct TimedOut {
  std::string url;
  // As for TransferFailed: 0 when no response head had arrived.
  int status = 0;
  std::string message() const;
};

struct Cancelled {
  std::string message() const;
};

struct BodyTooLarge {
  std::string url;
  std::uint64_t limit = 0;
  int status = 0;
  std::string message() const;
};

struct TooManyRedirects {
  std::string url;
  int limit = 0;
  std::string message() const;
};

// A download could not be written to its file.
struct FileWriteFailed {
  std::filesystem::path path;
  base::fs::IoError source;
  std::string message() const;
};

// A response whose status the caller does not accept (see Response::status_error).
struct StatusError {
  std::string url;
  int status = 0;
  std::string message() const;
};

using HttpError =
    base::ErrorFamily<UnsupportedUrl, InvalidHeader, TransferFailed, TimedOut, Cancelled,
                      BodyTooLarge, TooManyRedirects, FileWriteFailed, StatusError>;

// The status of the response head that had arrived when the error came, 0 when none had (or
// when the error is not about a transfer).
int response_status_of(const HttpError& error);

// The request never reached a server that could answer it: the name did not resolve, no
// connection could be made, or nothing came back before the time-out. Any answer, an error
// status included, is not this.
bool request_unanswered(const HttpError& error);

// The standard reason phrase of a status ("Not Found"), or "" for a status without one.
std::string_view reason_phrase(int status);

} // namespace base::http
