#include "base/toml/toml_read.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/codec/codec.hpp"
#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_source.hpp"

namespace base::toml {

namespace codec = base::codec;

std::expected<std::string, ReadError> toml_deserialize_string(const TomlValue& value) {
  return read_toml<std::string>(value);
}

std::expected<bool, ReadError> toml_deserialize_bool(const TomlValue& value) {
  return read_toml<bool>(value);
}

std::expected<std::vector<std::string>, ReadError>
toml_deserialize_string_vec(const TomlValue& value) {
  return read_toml<std::vector<std::string>>(value);
}

std::optional<ReadError> neutral_copy_fault(const TomlValue& value) {
  return find_number_fault(value, [](const TomlValue& number) -> std::optional<ReadError> {
    if (number.kind() == TomlKind::Float) {
      if (!number.out_of_range())
        return std::nullopt;
      return ReadError{"floating-point number overflowed", number.span(), {}};
    }
    if (!number.out_of_range() || unsigned_integer(number))
      return std::nullopt;
    // Beyond both 64-bit ranges the copy fails, as a type error while 128 bits describe it.
    auto found = describe_found(number);
    if (!found)
      return std::move(found.error().at(number.span()));
    return ReadError{
        fmt::format("invalid type: {}, expected any value", *found), number.span(), {}};
  });
}

namespace {

nlohmann::json to_json(const TomlValue& value) {
  switch (value.kind()) {
  case TomlKind::String: return nlohmann::json(value.text());
  case TomlKind::Boolean: return nlohmann::json(value.boolean());
  case TomlKind::Integer:
    if (!value.out_of_range())
      return nlohmann::json(value.integer());
    return nlohmann::json(unsigned_integer(value).value_or(0));
  case TomlKind::Float: return nlohmann::json(value.floating());
  case TomlKind::DateTime:
    return nlohmann::json::object({{std::string(kDatetimeMarker), value.text()}});
  case TomlKind::Array: {
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0, n = value.size(); i < n; ++i)
      out.push_back(to_json(value.item(i)));
    return out;
  }
  case TomlKind::Table: {
    nlohmann::json out = nlohmann::json::object();
    for (const TomlEntry entry : value.entries())
      out[std::string(entry.key())] = to_json(entry.value());
    return out;
  }
  }
  return nlohmann::json();
}

} // namespace

std::expected<nlohmann::json, ReadError> buffer_toml_value(const TomlValue& value) {
  if (auto fault = neutral_copy_fault(value))
    return std::unexpected(std::move(*fault));
  return to_json(value);
}

} // namespace base::toml
