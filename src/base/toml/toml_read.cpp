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

bool is_datetime_copy(const nlohmann::json& copy) {
  return copy.is_object() && copy.size() == 1 && copy.contains(std::string(kDatetimeMarker));
}

std::expected<nlohmann::json, ReadError> buffer_toml_value(const TomlValue& value) {
  switch (value.kind) {
  case TomlKind::String: return nlohmann::json(value.text);
  case TomlKind::Boolean: return nlohmann::json(value.boolean);
  case TomlKind::Integer:
    if (!value.out_of_range)
      return nlohmann::json(value.integer);
    if (auto big = unsigned_integer(value))
      return nlohmann::json(*big);
    {
      // Beyond both 64-bit ranges the copy fails, as a type error while 128 bits describe it.
      auto found = describe_found(value);
      if (!found)
        return std::unexpected(std::move(found.error().at(value.span)));
      return std::unexpected(
          ReadError{fmt::format("invalid type: {}, expected any value", *found), value.span, {}});
    }
  case TomlKind::Float:
    if (value.out_of_range) {
      return std::unexpected(ReadError{"floating-point number overflowed", value.span, {}});
    }
    return nlohmann::json(value.floating);
  case TomlKind::DateTime:
    return nlohmann::json::object({{std::string(kDatetimeMarker), value.text}});
  case TomlKind::Array: {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value.items) {
      auto copy = buffer_toml_value(item);
      if (!copy)
        return copy;
      out.push_back(std::move(*copy));
    }
    return out;
  }
  case TomlKind::Table: {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& entry : value.entries) {
      auto copy = buffer_toml_value(entry.value);
      if (!copy)
        return std::unexpected(std::move(copy.error().under(entry.key)));
      out[entry.key] = std::move(*copy);
    }
    return out;
  }
  }
  return nlohmann::json();
}

} // namespace base::toml
