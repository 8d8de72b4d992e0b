// Turning received bytes into text by the character set they were sent in, as a browser does:
// a byte-order mark decides first, then the named character set, and UTF-8 when the name is
// missing or not one we know.
#pragma once

#include <string>
#include <string_view>

namespace base::text {

// The bytes as UTF-8 text. A byte-order mark at the start (UTF-8, UTF-16LE, UTF-16BE) selects
// that encoding and is dropped; otherwise `label` (a charset name such as "utf-8",
// "ISO-8859-1" or "utf-16le", without regard to case or surrounding blanks) selects it. Known
// labels: the UTF-8 and UTF-16 names, and the Latin-1 names, which decode as windows-1252.
// Ill-formed sequences become U+FFFD.
std::string decode_to_utf8(std::string_view bytes, std::string_view label = {});

} // namespace base::text
