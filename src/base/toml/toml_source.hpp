// The record descriptors' value source over a parsed TOML document: tables walked in key
// order, numbers beyond 64 bits described as the manifest's messages want, date-times seen as
// their marker table, and every error located at the innermost value (the key, for an unknown
// key; the table, for a missing one) with the keys it passed through.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/codec/codec.hpp"
#include "base/codec/source.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

class TomlSource final : public base::codec::Source {
public:
  explicit TomlSource(const TomlValue& root);
  ~TomlSource() override;

  bool peek(base::codec::Kind& kind) override;
  bool take_null() override;
  bool take_bool(bool& out) override;
  bool take_number(base::codec::Number& out) override;
  bool take_string(std::string& out) override;
  bool take_any(nlohmann::json& out) override;
  bool skip() override;

  bool begin_array() override;
  bool next_element(bool& more) override;
  bool end_array() override;

  bool begin_object() override;
  bool next_key(std::string_view& key, bool& more) override;
  bool end_object() override;

  bool begin_enum(std::string_view& name, bool& is_map) override;
  bool end_enum_unit() override;

  bool fail_type(std::string_view expected) override;
  bool fail(std::string message) override;
  // An error from a set-aside copy of a value is reported at the value it was taken from.
  bool adopt(const base::codec::ReadError& error) override { return fail(error.text); }

  // The value the source stands on, for readers whose words depend on what TOML wrote (a
  // number beyond 64 bits, say).
  const TomlValue& value() const { return *current_; }

  // The first error, with its location and key path.
  const ReadError& read_error() const { return read_error_; }
  ReadError take_read_error() { return std::move(read_error_); }

private:
  struct Frame {
    const TomlValue* node;   // the container walked
    const TomlValue* origin; // the value it was entered from (a date-time for its table)
    std::size_t next = 0;
    // A date-time read as a table: the one-entry table made for it.
    std::unique_ptr<TomlValue> synthetic{};
    // Table frames: the key whose value is being read (null before the first).
    const TomlEntry* entry = nullptr;
    // Whether `entry` names a field or a map entry of the file, and so joins the key path
    // (not a member named by a one-key table, nor a date-time's marker).
    bool keyed = true;
  };

  void point_at(Span span, bool at_key);
  // Leaves the innermost container: the cursor returns to the value it was entered from.
  void leave();
  const TomlValue& current() const { return *current_; }

  const TomlValue* current_;
  std::vector<Frame> frames_;
  Span cursor_{};
  bool at_key_ = false;
  ReadError read_error_;
};

// Reads a value through `T`'s descriptor into `out` (which holds what an absent field keeps);
// the first error comes back located, with its key path.
template <class T> std::expected<T, ReadError> read_toml(const TomlValue& value, T out = T{}) {
  TomlSource source(value);
  if (!base::codec::read_into(source, out))
    return std::unexpected(source.take_read_error());
  return out;
}

} // namespace base::toml
