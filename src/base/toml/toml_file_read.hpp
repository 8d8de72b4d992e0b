// Reading a whole TOML file whose shape errors are named by their keys rather than by a place
// in the text (the configuration and the lock file); syntax errors keep their line and column.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/toml/parse_toml.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_file_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

// The parse failure of a file at `path`, rendered against its text.
TomlFileError toml_file_parse_error(const ReadError& error, std::string_view text,
                                    const std::filesystem::path& path);

// Parses `text` and reads the document with `deserialize` (the document does not outlive it).
template <class T>
std::expected<T, TomlFileError>
read_toml_file_text(std::string_view text, const std::filesystem::path& path,
                    std::expected<T, ReadError> (*deserialize)(const TomlValue&)) {
  if (auto value = read_toml_fast(text, deserialize))
    return std::move(*value);
  auto root = parse_toml_borrowing(text);
  if (!root)
    return std::unexpected(toml_file_parse_error(root.error(), text, path));
  auto value = deserialize(*root);
  if (!value) {
    ReadError error = std::move(value.error());
    error.location.reset();
    return std::unexpected(toml_file_parse_error(error, text, path));
  }
  return std::move(*value);
}

} // namespace base::toml
