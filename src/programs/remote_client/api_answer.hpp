// Reading the remote-control API's answers: a success body passes through, any other status
// becomes the error it stands for.
#pragma once

#include "programs/remote_client/client_error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace programs::remote_client {

// Whether an answer of `status` with this Content-Type and body can come from the application's
// API at all: its successes are JSON; its refusals are {"error": {"message", ...}}, one of its
// plain-text refusals of a request body, or empty. Anything else (a web page, another server's
// {"message": "Not Found"}) comes from another program on its port.
bool is_brackenfold_answer(int status, std::string_view content_type, const std::string& body);

// The error an answer of `status` with `body` stands for; none for a success (200 to 299).
// A 401 of the guard ({"error": {"message"}} without a code) is TokenRefused; a command's own
// "unauthorized" failure (it has a code) stays the command's ApiError.
std::optional<ClientError> answer_error(int status, const std::string& body);

} // namespace programs::remote_client
