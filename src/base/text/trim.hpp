// Trimming of whitespace as Unicode defines it (White_Space), for rules that compare
// user-typed text.
#pragma once

#include <string_view>

namespace base::text {

// The text without leading and trailing White_Space characters (ASCII blanks and controls
// \t\n\v\f\r, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000). Bytes that are not UTF-8 are kept.
std::string_view trim_whitespace(std::string_view text);

} // namespace base::text
