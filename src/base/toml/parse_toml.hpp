// Parsing TOML text into our own value tree (`TomlValue`), with byte ranges for every value.
#pragma once

#include <expected>
#include <string_view>

#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

// Parses UTF-8 text into its root table. Syntax errors (a key defined twice included) come
// back located at the fault, with the parser's own description as the message.
std::expected<TomlValue, ReadError> parse_toml(std::string_view text);

} // namespace base::toml
