// Encoding of text for URL paths and query values.
#pragma once

#include <string>
#include <string_view>

namespace base::http {

// The application/x-www-form-urlencoded byte serialisation of the WHATWG URL Standard over the
// text's bytes: ASCII letters and digits and `*`, `-`, `.`, `_` stay, a space becomes `+`,
// every other byte becomes `%` and two upper-case hexadecimal digits.
std::string percent_encode(std::string_view text);

} // namespace base::http
