// A strict reader of the common forms of TOML that builds the parser's own tree straight from
// the bytes, several times faster than the parser's character-by-character reading. It takes
// only what it checks whole and leaves everything else to the parser (`parse_toml`), which then
// gives the document's answer: it never accepts what the parser refuses, and what it accepts
// it builds exactly as the parser would (the same nodes, values, keys and inline flags).
//
// It takes: UTF-8 text with LF or CRLF line ends; comments; bare, "basic" and 'literal' keys,
// dotted; table headers and arrays of tables; single-line basic strings with the short escapes
// (\b \t \n \f \r \" \\) and single-line literal strings; decimal integers that fit 64 bits;
// booleans; arrays; single-line inline tables without a trailing comma. It leaves to the
// parser: characters beyond ASCII outside strings and comments (bare keys, a byte order mark),
// invalid UTF-8, multi-line strings, other escapes, floats, dates and times, other
// integer notations, empty keys, multi-line inline tables, nesting deeper than a few dozen
// levels, and every key or table defined in a way other than the plain ones (a dotted key into
// a table a header made, a header through a dotted key's table, a key defined twice...).
//
// Its nodes carry no positions: read its tree only where any failure sends the text through
// the parser again (`read_toml_fast`). Internal to `base/toml`: it brings in the parser.
#pragma once

#include "base/toml/tomlpp.hpp"

#include <string_view>

namespace base::toml {

// Fills `root` (empty) with the document of `text` and says true; false where it leaves the
// text to the parser (`root` then holds a part of the document, to be dropped).
bool fast_parse_toml(std::string_view text, ::toml::table& root);

} // namespace base::toml
