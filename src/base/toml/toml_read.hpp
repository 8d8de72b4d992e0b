// The plain readers the manifest's sections share (string, boolean, list of strings), what a
// neutral copy of a value cannot hold, and a value's JSON form. Records, maps and enumerations
// are read by the record descriptors through `TomlSource`.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/toml/read_error.hpp"
#include "base/toml/toml_value.hpp"

namespace base::toml {

// The key under which a date-time is presented where a table is looked for.
inline constexpr std::string_view kDatetimeMarker = "$__toml_private_datetime";

// Each reader locates its failure at the value it was given, or deeper.
std::expected<std::string, ReadError> toml_deserialize_string(const TomlValue& value);
std::expected<bool, ReadError> toml_deserialize_bool(const TomlValue& value);
std::expected<std::vector<std::string>, ReadError>
toml_deserialize_string_vec(const TomlValue& value);

// The error of the first number inside `value` (tables in key order) that a neutral copy
// cannot hold, located at it with the keys that lead to it: an integer beyond both 64-bit
// ranges ("invalid type: {}, expected any value" while 128 bits describe it, else "integer
// number overflowed") or a float beyond the double range ("floating-point number
// overflowed"). None when every number fits.
std::optional<ReadError> neutral_copy_fault(const TomlValue& value);

// The value as JSON, for readers that keep any value as it is: integers as signed, else
// unsigned 64 bits; a date-time as a one-entry map under the marker key holding its text.
// Fails as `neutral_copy_fault` does.
std::expected<nlohmann::json, ReadError> buffer_toml_value(const TomlValue& value);

} // namespace base::toml
