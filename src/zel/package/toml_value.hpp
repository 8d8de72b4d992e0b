// The parsed TOML document as the manifest readers see it: seven kinds of value, each with its
// byte range in the text, and every table's entries in ascending byte order of their keys.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "zel/package/read_error.hpp"

namespace zel::package {

enum class TomlKind { String, Integer, Float, Boolean, DateTime, Array, Table };

struct TomlEntry;

struct TomlValue {
  TomlKind kind = TomlKind::Table;
  Span span;

  // String: the text. DateTime: its TOML notation. Integer or Float beyond what 64 bits hold
  // (`out_of_range`): the literal as written, kept so that errors can describe it.
  std::string text;
  bool out_of_range = false;
  std::int64_t integer = 0;
  double floating = 0;
  bool boolean = false;

  std::vector<TomlValue> items;   // Array, in document order
  std::vector<TomlEntry> entries; // Table, ascending byte order of the keys

  // The entry under `key`, or null.
  const TomlValue* find(std::string_view key) const;
};

struct TomlEntry {
  std::string key;
  Span key_span;
  TomlValue value;
};

// Parses UTF-8 text into its root table. Syntax errors (a key defined twice included) come
// back located at the fault, with the parser's own description as the message.
std::expected<TomlValue, ReadError> parse_toml(std::string_view text);

} // namespace zel::package
