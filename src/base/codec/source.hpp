// The value source that record descriptors read from. A reader of a record, list, map or
// enumeration walks a Source: it peeks the kind of the next value, takes scalars, steps
// through arrays and objects, and reports errors through it. The source decides the
// syntax, the positions and what lies outside the typed model (skipping unknown keys).
//
// Implementations: JsonTextSource (our pull reader over text, with positions), JsonValueSource
// (an nlohmann::json value, no positions). To drive the same descriptors from another
// document model (a TOML node, say), implement Source over it:
//   - peek() reports the kind of the current value; numbers come as Number (unsigned, signed
//     or float, as the document wrote them), so range errors read alike;
//   - begin_array()/next_element()/end_array() and begin_object()/next_key()/end_object()
//     walk containers; next_element/next_key leave the source on the element's value;
//     end_array() is called when a reader wanted no more elements and decides what extra
//     elements mean (text: "trailing characters"; value: "invalid length ..., expected
//     fewer elements in array");
//   - fail_type() describes the current value with describe.hpp's words, fail() raises any
//     other message; both attach the source's own position and return false;
//   - begin_enum()/end_enum_unit() give the two enumeration shapes (a string, or a
//     one-key map with a unit value) in the source's own terms;
//   - buffer_next() sets the next value aside (checked) so that unions can read it again,
//     once per shape; fail_deferred() raises an error that takes its position from the
//     enclosing container when that closes (settle_deferred()), as errors met in a value
//     read a second time do.
// Every operation returns false once an error is set; the first error is kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/codec/describe.hpp"
#include "base/codec/read_error.hpp"

namespace base::codec {

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

struct Number {
  enum class Type : std::uint8_t { Unsigned, Signed, Float };
  Type type = Type::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;

  Found found() const {
    switch (type) {
    case Type::Unsigned: return Found::of_unsigned(u);
    case Type::Signed: return Found::of_signed(i);
    case Type::Float: return Found::of_float(f);
    }
    return Found::null();
  }
};

class Source;

// A value set aside by Source::buffer_next(), readable from its start as often as needed.
class Buffered {
public:
  virtual ~Buffered() = default;
  virtual std::unique_ptr<Source> open() const = 0;
};

class Source {
public:
  virtual ~Source() = default;

  // The kind of the next value; false on a syntax error.
  virtual bool peek(Kind& kind) = 0;
  virtual bool take_null() = 0;
  virtual bool take_bool(bool& out) = 0;
  virtual bool take_number(Number& out) = 0;
  virtual bool take_string(std::string& out) = 0;
  // Any JSON value, kept as it is.
  virtual bool take_any(nlohmann::json& out) = 0;
  // The next value as JSON text: a text source gives its own bytes (checked, key order and
  // number forms kept); by default the value is written compactly.
  virtual bool take_raw(std::string& out);
  // Reads and discards the next value (an unknown key's value).
  virtual bool skip() = 0;

  virtual bool begin_array() = 0;
  virtual bool next_element(bool& more) = 0;
  virtual bool end_array() = 0;

  virtual bool begin_object() = 0;
  // The key stays valid until the next call on the source.
  virtual bool next_key(std::string_view& key, bool& more) = 0;
  virtual bool end_object() = 0;

  // Enumerations: the variant's name, from a string or from the key of a one-key map
  // (`is_map` tells which); after a map, end_enum_unit() checks the null value and the close.
  // A JSON value that is not null fails as an invalid type expecting `unit` (the enumeration's
  // own word for it); TOML keeps its own rules.
  virtual bool begin_enum(std::string_view& name, bool& is_map) = 0;
  virtual bool end_enum_unit(std::string_view unit) = 0;

  // "invalid type: <the next value>, expected <expected>"; consumes the value where needed.
  virtual bool fail_type(std::string_view expected) = 0;
  // Any other message, at the source's current position.
  virtual bool fail(std::string message) = 0;
  // A message whose position is settled by the enclosing container (none at the top level).
  virtual bool fail_deferred(std::string message) { return fail(std::move(message)); }
  // Called by a container reader whose content failed: settles a deferred position.
  virtual void settle_deferred(Kind container) {}
  // Takes over an error raised by a source opened from this one's buffer. Sources that keep
  // errors of their own form override it to record the message in that form too.
  virtual bool adopt(const ReadError& error) {
    if (failed_)
      return false;
    failed_ = true;
    error_ = error;
    return false;
  }

  // A second source reading the next value from where this one stands, with the same
  // positions, leaving this one where it is; nullptr where a source cannot do that.
  virtual std::unique_ptr<Source> fork() const { return nullptr; }

  // The next value, checked and set aside; nullptr after an error. By default the value is
  // copied into a JSON value (take_any) and read again from there.
  virtual std::unique_ptr<Buffered> buffer_next();

  bool failed() const { return failed_; }
  const ReadError& error() const { return error_; }
  ReadError take_error() { return std::move(error_); }

protected:
  bool failed_ = false;
  ReadError error_;
};

} // namespace base::codec
