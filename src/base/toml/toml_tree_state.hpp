// What a parsed document keeps beside the parser's tree, and the few steps into that tree the
// readers of this folder share. Internal to `base/toml`: it brings in the parser's header.
#pragma once

#include "base/toml/tomlpp.hpp"

#include <bit>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/toml/read_error.hpp"
#include "base/toml/text_positions.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

// A number literal the parser could not hold, as written, under the offset it starts at.
struct WideLiteral {
  bool is_float = false;
  std::string literal;
};
using WideLiterals = std::map<std::size_t, WideLiteral>;

struct TomlTreeState {
  // The text positions are worked out against: `owned`, or the caller's own.
  std::string owned;
  std::string_view text;
  ::toml::table root;
  WideLiterals wide;
  // Worked out on the first position asked for.
  mutable std::unique_ptr<TextPositions> positions;

  const TextPositions& pos() const {
    if (!positions)
      positions = std::make_unique<TextPositions>(text);
    return *positions;
  }
  Span span_of(const ::toml::node& node) const {
    if (&node == &root)
      return {0, text.size()};
    return pos().span(node.source());
  }
  Span span_of(const ::toml::key& key) const { return pos().span(key.source()); }

  // The literal a number of the tree stands for, when it is one the parser could not hold.
  const WideLiteral* wide_literal(const ::toml::node& node) const {
    if (wide.empty())
      return nullptr;
    auto it = wide.find(pos().offset(node.source().begin));
    if (it == wide.end() || it->second.is_float != node.is_floating_point())
      return nullptr;
    return &it->second;
  }
};

// A table's entries as the map the parser keeps them in, ordered by the keys' bytes.
using TableMap = std::map<::toml::key, std::unique_ptr<::toml::node>, std::less<>>;
using TableIterator = TableMap::const_iterator;

inline TableIterator table_begin(const ::toml::table& table) {
  return static_cast<const TableIterator&>(table.cbegin());
}
inline TableIterator table_end(const ::toml::table& table) {
  return static_cast<const TableIterator&>(table.cend());
}

// A map position is one pointer: it is passed through the public views as an opaque one.
static_assert(sizeof(TableIterator) == sizeof(const void*));
inline const void* opaque(TableIterator it) {
  return std::bit_cast<const void*>(it);
}
inline TableIterator table_iterator(const void* at) {
  return std::bit_cast<TableIterator>(at);
}

} // namespace base::toml
