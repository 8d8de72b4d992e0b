// The reading forms every manifest section shares: strings, booleans, lists of strings,
// closed records from a table or from an array (the positional form), and the buffered copy
// that values with several untagged shapes are tried on.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zel/package/read_error.hpp"
#include "zel/package/toml_value.hpp"

namespace zel::package {

// The key under which the TOML reader presents a date-time where a table is looked for.
inline constexpr std::string_view kDatetimeMarker = "$__toml_private_datetime";

// Each reader locates its own failures at the value it was given (unless deeper ones already
// point somewhere).
std::expected<std::string, ReadError> toml_deserialize_string(const TomlValue& value);
std::expected<bool, ReadError> toml_deserialize_bool(const TomlValue& value);
std::expected<std::vector<std::string>, ReadError>
toml_deserialize_string_vec(const TomlValue& value);

// What a closed record looks like to the shared record walk.
struct RecordShape {
  std::string_view type_name;             // "PackageInfo"
  std::span<const std::string_view> keys; // declared order
  // The leading fields that must be present; the rest are defaulted.
  std::size_t required = 0;
};

// Reads one field from its value; the walk locates and keys the failure.
using FieldReader = std::function<std::expected<void, ReadError>(std::size_t, const TomlValue&)>;

// Reads a closed record from a table (keys in ascending order, unknown keys refused, then the
// first missing required field), from an array (fields by position, too few elements
// refused, extra ones ignored), or fails as the shared rules say for any other value.
std::expected<void, ReadError> read_record(const TomlValue& value, const RecordShape& shape,
                                           const FieldReader& read_field);

// A unit enumeration written directly: a string naming the member, or a table of one entry
// whose key names it and whose value is an empty table or array. Gives the member's index in
// `names` (declared order).
std::expected<std::size_t, ReadError>
toml_deserialize_enum(const TomlValue& value, std::span<const std::string_view> names);

// A table with free keys, each value read by `read_value`; entries come in ascending key order.
// The error of a value gets its key in front of the key path.
std::expected<void, ReadError> toml_deserialize_map(
    const TomlValue& value,
    const std::function<std::expected<void, ReadError>(const std::string&, const TomlValue&)>&
        read_value);

// The neutral copy of a value that values with alternatives are tried on.
struct BufferedValue;
using BufferedMap = std::vector<std::pair<std::string, BufferedValue>>;
struct BufferedValue {
  std::variant<std::string, std::int64_t, std::uint64_t, double, bool, std::vector<BufferedValue>,
               BufferedMap>
      data;
  friend bool operator==(const BufferedValue&, const BufferedValue&) = default;
};

// Copies a value; integers beyond 64 bits and overflowing floats end the read here, located
// at the offending value with the keys that lead to it.
std::expected<BufferedValue, ReadError> buffer_toml_value(const TomlValue& value);

} // namespace zel::package
