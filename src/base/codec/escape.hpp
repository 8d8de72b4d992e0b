// String escaping for JSON text: `"` and `\` escaped, \b \t \n \f \r, other controls as
// \u00XX with lower-case hex; nothing else (no slash, no non-ASCII).
#pragma once

#include <string>
#include <string_view>

namespace base::codec {

// Appends the quoted, escaped text; ill-formed UTF-8 is written as U+FFFD.
void append_quoted(std::string& out, std::string_view text);

} // namespace base::codec
