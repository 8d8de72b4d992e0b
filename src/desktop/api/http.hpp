// Answers of the program's HTTP requests as the cloud client and the uploads read them: an
// answer is whatever came back with a status, its body read or the reason it could not be; its
// text decoded by the charset the answer names; and the text that stands for an error answer.
#pragma once

#include "base/http/client.hpp"

#include <expected>
#include <string>

namespace desktop::api {

// The head of the answer arrived. `body` holds its bytes, or the description of the failure
// that cut it off (the connection dropped or timed out while the body arrived).
struct HttpAnswer {
  int status = 0;
  base::http::Headers headers;
  std::expected<std::string, std::string> body;

  bool success() const { return status >= 200 && status < 300; }
};

// Sends once. A failure after the head of the answer arrived is an answer whose body failed;
// the error is kept for failures that brought no answer at all.
std::expected<HttpAnswer, base::http::HttpError> send_request(const base::http::Client& client,
                                                              const base::http::Request& request);

// The body as text, decoded by the charset of the answer's Content-Type (UTF-8 when none is
// named or the name is unknown; a byte-order mark decides first and is dropped), ill-formed
// sequences replaced by U+FFFD. Fails with the description of the body's read failure.
std::expected<std::string, std::string> answer_text(const HttpAnswer& answer);

// The charset parameter of a Content-Type value ("application/json; charset=utf-8"), or "".
std::string content_type_charset(std::string_view content_type);

// A status as it is told to the user: the number, a blank and its reason phrase ("502 Bad
// Gateway"), or "<unknown status code>" in place of the phrase for a number without one.
std::string status_with_reason(int status);

// The text of an error answer's body, or "(could not read response body: {}, status was {})"
// when it could not be read. Never fails.
std::string response_error_text(const HttpAnswer& answer);

// A plain client for the cloud service and the uploads beside it: connect time-out 30 s,
// whole request 60 s, no user agent and no default headers of its own.
base::http::Client build_http_client();

} // namespace desktop::api
