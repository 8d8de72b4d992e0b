// Lower-casing of text by the Unicode default case conversion, for rules that compare names
// and search words without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace base::text {

// The full lower-case form: every character's own lower-case mapping, U+0130 (capital I with
// dot above) as "i" and U+0307, and a capital sigma that ends a word as final sigma (U+03C2).
// Bytes that are not UTF-8 are kept as they are.
std::string to_lowercase(std::string_view text);

} // namespace base::text
