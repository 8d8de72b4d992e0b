// Encoding of text for URL paths and query values.
#pragma once

#include <string>
#include <string_view>

namespace base::http {

// The application/x-www-form-urlencoded byte serialisation of the WHATWG URL Standard over the
// text's bytes: ASCII letters and digits and `*`, `-`, `.`, `_` stay, a space becomes `+`,
// every other byte becomes `%` and two upper-case hexadecimal digits.
std::string percent_encode(std::string_view text);

// One path segment or query value as RFC 3986 keeps it unambiguous: ASCII letters and digits
// and `-`, `.`, `_`, `~` stay, every other byte becomes `%` and two upper-case hexadecimal
// digits. A segment of dots alone (".", "..") is encoded whole, so that it cannot climb the
// path.
std::string percent_encode_component(std::string_view text);

} // namespace base::http
