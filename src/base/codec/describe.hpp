// The words of every reading error ("invalid type: {}, expected {}" and its kin) and the
// description of a value found where another was wanted. Shared by every reader: JSON text,
// JSON values and the TOML readers build their messages here so that they read alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base::codec {

// A value found where something else was expected, as the error messages describe it.
struct Found {
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Seq, Map, Unit };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
  std::string_view text; // Kind::String: the text, unescaped

  static Found null() { return {}; }
  static Found of_bool(bool b) {
    Found f;
    f.kind = Kind::Bool;
    f.boolean = b;
    return f;
  }
  static Found of_unsigned(std::uint64_t v) {
    Found f;
    f.kind = Kind::Unsigned;
    f.unsigned_value = v;
    return f;
  }
  static Found of_signed(std::int64_t v) {
    Found f;
    f.kind = Kind::Signed;
    f.signed_value = v;
    return f;
  }
  static Found of_float(double v) {
    Found f;
    f.kind = Kind::Float;
    f.float_value = v;
    return f;
  }
  static Found of_string(std::string_view s) {
    Found f;
    f.kind = Kind::String;
    f.text = s;
    return f;
  }
  static Found seq() {
    Found f;
    f.kind = Kind::Seq;
    return f;
  }
  static Found map() {
    Found f;
    f.kind = Kind::Map;
    return f;
  }
};

// "integer `5`", "floating point `2.5`", "string \"a\\\"b\"", "sequence", "map", "null".
std::string describe(const Found& found);

// A float in plain decimal notation, shortest round-trip digits, ".0" when integral;
// "inf", "-inf" and "NaN" for the special values.
std::string describe_float(double value);

// The expected part of an unknown-variant or unknown-field error: "`a`", "`a` or `b`",
// "one of `a`, `b`, `c`" (and "there are no variants"/"there are no fields" for none).
std::string one_of(std::span<const std::string_view> names, std::string_view none_text);

std::string invalid_type(const Found& found, std::string_view expected);
std::string invalid_value(const Found& found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants);
std::string unknown_field(std::string_view key, std::span<const std::string_view> fields);
std::string untagged_mismatch(std::string_view union_name);

// Expectation texts of records and unions.
std::string struct_expecting(std::string_view name); // "struct X"
std::string struct_array_expecting(std::string_view name,
                                   std::size_t n); // "struct X with N elements"

} // namespace base::codec
