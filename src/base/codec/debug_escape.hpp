// The quoted form of a found string in reading errors ("invalid type: string \"...\""), as the
// reference reader writes it: quotes, backslashes and the usual controls as short escapes,
// every other character that does not print as \u{hex}.
#pragma once

#include <string>
#include <string_view>

namespace base::codec {

// Appends `text` escaped, without the surrounding quotes. \0 \t \r \n \" \\ take their short
// form; controls, format characters, private-use and unassigned code points, separators other
// than the space, and combining marks (anywhere in the text) become \u{...} in lower-case hex.
// Bytes that are not UTF-8 are copied as they are.
void append_debug_escaped(std::string& out, std::string_view text);

} // namespace base::codec
