// Parsing TOML text into a document (`TomlTree`) that our readers walk.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <utility>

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

// The document of `text` as the fast reader builds it (the common forms of TOML, read straight
// from the bytes), or none where it leaves the text to the parser. The same tree as
// `parse_toml_borrowing` gives, but without positions: read it only through `read_toml_fast`.
std::optional<TomlTree> parse_toml_fast(std::string_view text);

// What `read` makes of the fast reader's document of `text`, or none where the fast reader
// leaves the text to the parser or `read` fails on it. On none, the caller reads the text
// through `parse_toml_borrowing`, whose answer (an error, with its place) is the text's own.
template <class T>
std::optional<T> read_toml_fast(std::string_view text,
                                std::expected<T, ReadError> (*read)(const TomlValue&)) {
  auto root = parse_toml_fast(text);
  if (!root)
    return std::nullopt;
  auto value = read(*root);
  if (!value)
    return std::nullopt;
  return std::move(*value);
}

} // namespace base::toml
