// Parsing TOML text into a document (`TomlTree`) that our readers walk.
#pragma once

#include <expected>
#include <string_view>

#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

// Parses UTF-8 text into its root table. Syntax errors (a key defined twice included) come
// back located at the fault, with the parser's own description as the message.
// The document keeps a copy of the text, for positions asked for later.
std::expected<TomlTree, ReadError> parse_toml(std::string_view text);
// The same, for a caller whose text outlives the document: positions are worked out against
// the caller's text, which is not copied.
std::expected<TomlTree, ReadError> parse_toml_borrowing(std::string_view text);

} // namespace base::toml
