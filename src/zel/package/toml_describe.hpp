// How a TOML value is named in a type error ("integer `5`", "string \"x\"", "map") and the
// shared message texts of the manifest readers.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "zel/package/read_error.hpp"
#include "zel/package/toml_value.hpp"

namespace zel::package {

// The words for the value found. Integers beyond 128 bits and floats written too large for a
// double have none: they give "integer number overflowed" or "floating-point number
// overflowed" instead.
std::expected<std::string, ReadError> describe_found(const TomlValue& value);

// An integer written beyond the signed 64-bit range that still fits unsigned 64 bits.
std::optional<std::uint64_t> unsigned_integer(const TomlValue& value);

// "invalid type: {found}, expected {expected}", or the overflow message in its place.
ReadError invalid_type(const TomlValue& value, std::string_view expected);

// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string quote_string(std::string_view text);

// The shortest decimal text that reads back to `value`, without exponent, with ".0" added
// when it has no decimal point; "inf", "-inf", "NaN" for the non-finite.
std::string format_float(double value);

// A list of expected names in backticks: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names(std::initializer_list<std::string_view> names);

std::string unknown_field(std::string_view key, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_length(std::size_t length, std::string_view expected);

} // namespace zel::package
