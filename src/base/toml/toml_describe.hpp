// How a TOML value is named in a type error ("integer `5`", "string \"x\"", "map"): the
// shared describer's words, plus the integers beyond 64 bits and the overflowing floats that
// only TOML text can hold.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

// The words for the value found. Integers beyond 128 bits and floats written too large for a
// double have none: they give "integer number overflowed" or "floating-point number
// overflowed" instead.
std::expected<std::string, ReadError> describe_found(const TomlValue& value);

// An integer written beyond the signed 64-bit range that still fits unsigned 64 bits.
std::optional<std::uint64_t> unsigned_integer(const TomlValue& value);

// "invalid type: {found}, expected {expected}", or the overflow message in its place.
ReadError invalid_type(const TomlValue& value, std::string_view expected);

// The first fault that `fault_of` finds in a number inside `value` (tables in key order,
// arrays in document order), with the keys leading to it; none when it finds none.
std::optional<ReadError> find_number_fault(const TomlValue& value,
                                           std::optional<ReadError> (*fault_of)(const TomlValue&));

// The overflow error of the first number in the value (in document order) that no reader can
// hold, with the keys leading to it; none when every number fits. Files read whole, whose
// skipped keys would otherwise hide such a number, check it up front.
std::optional<ReadError> find_overflowing_number(const TomlValue& value);

} // namespace base::toml
