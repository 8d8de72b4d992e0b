// The parsed TOML document as our readers see it: seven kinds of value, each with its
// byte range in the text, and every table's entries in ascending byte order of their keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/toml/read_error.hpp"

namespace base::toml {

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

} // namespace base::toml
