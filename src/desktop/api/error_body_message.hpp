// The text a person reads from a cloud error answer: the service's own message out of its JSON
// error body, so that no screen shows the raw reply.
#pragma once

#include <string>
#include <string_view>

namespace desktop::api {

// The first non-blank text of `{"error": text}`, `{"error": {"message": text}}` or
// `{"message": text}`; any other body (plain text, other JSON) is returned whole.
std::string error_body_message(std::string_view body);

} // namespace desktop::api
