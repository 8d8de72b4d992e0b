// The parsed TOML document as our readers see it: light views of the parser's own tree, in
// seven kinds, every table's entries in ascending byte order of their keys. Nothing is copied
// out of the parser's tree; a value's byte range in the text is worked out from the parser's
// line and column only when asked for (an error being reported, mostly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/toml/read_error.hpp"

// The parser's node and key types, named here without its heavy header.
namespace toml {
inline namespace v3 {
class node;
class key;
} // namespace v3
} // namespace toml

namespace base::toml {

enum class TomlKind { String, Integer, Float, Boolean, DateTime, Array, Table };

class TomlEntries;
class TomlTree;
struct TomlTreeState;

// One value of a parsed document. It refers into the document (`TomlTree`), which must
// outlive it; copying it is cheap.
class TomlValue {
public:
  TomlValue() = default;
  TomlValue(const ::toml::node* node, const TomlTreeState* tree) : node_(node), tree_(tree) {}
  // A view of a tree that is going away would dangle at once.
  TomlValue(TomlTree&&) = delete;

  TomlKind kind() const;
  // The value's byte range in the text (for the root, the whole text).
  Span span() const;

  // String: the text. DateTime: its TOML notation. Integer or Float beyond what 64 bits hold
  // (`out_of_range()`): the literal as written, kept so that errors can describe it.
  std::string text() const;
  bool out_of_range() const;
  std::int64_t integer() const;
  double floating() const;
  bool boolean() const;

  // Array: its items, in document order. Table: its number of entries.
  std::size_t size() const;
  TomlValue item(std::size_t index) const;
  // Table: the entries in ascending byte order of the keys; the value under `key`, if any.
  TomlEntries entries() const;
  std::optional<TomlValue> find(std::string_view key) const;

  // The same date-time, seen as a string of its notation (the content of its marker table).
  TomlValue as_datetime_text() const;
  bool is_datetime_text() const { return datetime_text_; }

  const ::toml::node* node() const { return node_; }
  const TomlTreeState* tree() const { return tree_; }

  friend bool operator==(const TomlValue& a, const TomlValue& b) {
    return a.node_ == b.node_ && a.datetime_text_ == b.datetime_text_;
  }

private:
  const ::toml::node* node_ = nullptr;
  const TomlTreeState* tree_ = nullptr;
  bool datetime_text_ = false;
};

// One entry of a table: its key, where the key is written and its value.
class TomlEntry {
public:
  TomlEntry(const ::toml::key* key, TomlValue value) : key_(key), value_(value) {}
  std::string_view key() const;
  Span key_span() const;
  const TomlValue& value() const { return value_; }
  const ::toml::key* key_ptr() const { return key_; }

private:
  const ::toml::key* key_;
  TomlValue value_;
};

// A table's entries, walked in key order. A position is the parser's own (opaque here).
class TomlEntries {
public:
  class iterator {
  public:
    iterator(const void* at, const TomlTreeState* tree) : at_(at), tree_(tree) {}
    TomlEntry operator*() const;
    iterator& operator++();
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

  private:
    const void* at_;
    const TomlTreeState* tree_;
  };

  TomlEntries(iterator begin, iterator end) : begin_(begin), end_(end) {}
  iterator begin() const { return begin_; }
  iterator end() const { return end_; }

private:
  iterator begin_;
  iterator end_;
};

// A parsed document: the root table, owning the parser's tree and a copy of the text that
// positions are worked out against. Moving it keeps every view of it valid.
class TomlTree : public TomlValue {
public:
  explicit TomlTree(std::unique_ptr<TomlTreeState> state);
  TomlTree(TomlTree&&) noexcept;
  TomlTree& operator=(TomlTree&&) noexcept;
  ~TomlTree();

private:
  std::unique_ptr<TomlTreeState> state_;
};

} // namespace base::toml
