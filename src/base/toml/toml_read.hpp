// The plain readers the manifest's sections share (string, boolean, list of strings) and the
// neutral copy that values with several untagged shapes are tried on. Records, maps and
// enumerations are read by the record descriptors through `TomlSource`.
#pragma once

#include <expected>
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

// The neutral copy: integers as signed, else unsigned 64 bits; a date-time as a one-entry map
// under the marker key holding its text. Integers beyond 64 bits and floats that overflow end
// the read here, located at the offending value with the keys that lead to it.
std::expected<nlohmann::json, ReadError> buffer_toml_value(const TomlValue& value);

// Whether a copy is a date-time's: a one-entry map under the marker key.
bool is_datetime_copy(const nlohmann::json& copy);

} // namespace base::toml
