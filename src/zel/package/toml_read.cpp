#include "zel/package/toml_read.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "zel/package/toml_describe.hpp"

namespace zel::package {
namespace {

std::unexpected<ReadError> fail_at(ReadError error, Span span) {
  return std::unexpected(std::move(error.at(span)));
}

std::string key_list(std::span<const std::string_view> keys) {
  if (keys.size() == 1)
    return fmt::format("`{}`", keys[0]);
  if (keys.size() == 2)
    return fmt::format("`{}` or `{}`", keys[0], keys[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i)
      out += ", ";
    out += fmt::format("`{}`", keys[i]);
  }
  return out;
}

ReadError unknown_key(std::string_view key, std::span<const std::string_view> keys) {
  return ReadError{unknown_field(key, key_list(keys)), {}, {}};
}

} // namespace

std::expected<std::string, ReadError> toml_deserialize_string(const TomlValue& value) {
  if (value.kind == TomlKind::String)
    return value.text;
  return fail_at(invalid_type(value, "a string"), value.span);
}

std::expected<bool, ReadError> toml_deserialize_bool(const TomlValue& value) {
  if (value.kind == TomlKind::Boolean)
    return value.boolean;
  return fail_at(invalid_type(value, "a boolean"), value.span);
}

std::expected<std::vector<std::string>, ReadError>
toml_deserialize_string_vec(const TomlValue& value) {
  if (value.kind != TomlKind::Array)
    return fail_at(invalid_type(value, "a sequence"), value.span);
  std::vector<std::string> out;
  out.reserve(value.items.size());
  for (const auto& item : value.items) {
    auto text = toml_deserialize_string(item);
    if (!text)
      return std::unexpected(std::move(text.error()));
    out.push_back(std::move(*text));
  }
  return out;
}

std::expected<void, ReadError> read_record(const TomlValue& value, const RecordShape& shape,
                                           const FieldReader& read_field) {
  switch (value.kind) {
  case TomlKind::Table: {
    // Small records: a bit per field is plenty.
    std::uint64_t seen = 0;
    for (const auto& entry : value.entries) {
      const auto it = std::find(shape.keys.begin(), shape.keys.end(), entry.key);
      if (it == shape.keys.end())
        return fail_at(unknown_key(entry.key, shape.keys), entry.key_span);
      const auto index = static_cast<std::size_t>(it - shape.keys.begin());
      if (seen & (std::uint64_t{1} << index)) {
        return fail_at(ReadError{duplicate_field(entry.key), {}, {}}, value.span);
      }
      seen |= std::uint64_t{1} << index;
      if (auto read = read_field(index, entry.value); !read) {
        return std::unexpected(std::move(read.error().at(entry.value.span).under(entry.key)));
      }
    }
    for (std::size_t i = 0; i < shape.required; ++i) {
      if (!(seen & (std::uint64_t{1} << i))) {
        return fail_at(ReadError{missing_field(shape.keys[i]), {}, {}}, value.span);
      }
    }
    return {};
  }
  case TomlKind::Array: {
    const std::size_t count = std::min(value.items.size(), shape.keys.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (auto read = read_field(i, value.items[i]); !read) {
        return std::unexpected(std::move(read.error().at(value.items[i].span)));
      }
    }
    if (value.items.size() < shape.required) {
      return fail_at(ReadError{invalid_length(value.items.size(),
                                              fmt::format("struct {} with {} elements",
                                                          shape.type_name, shape.keys.size())),
                               {},
                               {}},
                     value.span);
    }
    return {};
  }
  case TomlKind::DateTime: return fail_at(unknown_key(kDatetimeMarker, shape.keys), value.span);
  default:
    return fail_at(invalid_type(value, fmt::format("struct {}", shape.type_name)), value.span);
  }
}

std::expected<std::size_t, ReadError>
toml_deserialize_enum(const TomlValue& value, std::span<const std::string_view> names) {
  const auto member = [&](std::string_view name, Span at) -> std::expected<std::size_t, ReadError> {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end())
      return static_cast<std::size_t>(it - names.begin());
    return fail_at(
        ReadError{fmt::format("unknown variant `{}`, expected {}", name, key_list(names)), {}, {}},
        at);
  };
  switch (value.kind) {
  case TomlKind::String: return member(value.text, value.span);
  case TomlKind::Table: {
    if (value.entries.empty()) {
      return fail_at(ReadError{"wanted exactly 1 element, found 0 elements", {}, {}}, value.span);
    }
    if (value.entries.size() > 1) {
      return fail_at(ReadError{"wanted exactly 1 element, more than 1 element", {}, {}},
                     value.span);
    }
    const TomlEntry& entry = value.entries.front();
    auto index = member(entry.key, entry.key_span);
    if (!index)
      return index;
    const TomlValue& unit = entry.value;
    std::string message;
    switch (unit.kind) {
    case TomlKind::Table:
      if (unit.entries.empty())
        return index;
      message = "expected empty table";
      break;
    case TomlKind::Array:
      if (unit.items.empty())
        return index;
      message = "expected empty array";
      break;
    case TomlKind::String: message = "expected table, found string"; break;
    case TomlKind::Integer: message = "expected table, found integer"; break;
    case TomlKind::Float: message = "expected table, found float"; break;
    case TomlKind::Boolean: message = "expected table, found boolean"; break;
    case TomlKind::DateTime: message = "expected table, found datetime"; break;
    }
    return fail_at(ReadError{std::move(message), {}, {}}, unit.span);
  }
  default: return fail_at(ReadError{"wanted string or table", {}, {}}, value.span);
  }
}

std::expected<void, ReadError> toml_deserialize_map(
    const TomlValue& value,
    const std::function<std::expected<void, ReadError>(const std::string&, const TomlValue&)>&
        read_value) {
  if (value.kind != TomlKind::Table)
    return fail_at(invalid_type(value, "a map"), value.span);
  for (const auto& entry : value.entries) {
    if (auto read = read_value(entry.key, entry.value); !read) {
      return std::unexpected(std::move(read.error().at(entry.value.span).under(entry.key)));
    }
  }
  return {};
}

std::expected<BufferedValue, ReadError> buffer_toml_value(const TomlValue& value) {
  switch (value.kind) {
  case TomlKind::String: return BufferedValue{value.text};
  case TomlKind::Boolean: return BufferedValue{value.boolean};
  case TomlKind::Integer:
    if (!value.out_of_range)
      return BufferedValue{value.integer};
    if (auto big = unsigned_integer(value))
      return BufferedValue{*big};
    {
      // Beyond both 64-bit ranges the copy fails, as a type error while 128 bits describe it.
      auto found = describe_found(value);
      if (!found)
        return fail_at(std::move(found.error()), value.span);
      return fail_at(ReadError{fmt::format("invalid type: {}, expected any value", *found), {}, {}},
                     value.span);
    }
  case TomlKind::Float:
    if (value.out_of_range) {
      return fail_at(ReadError{"floating-point number overflowed", {}, {}}, value.span);
    }
    return BufferedValue{value.floating};
  case TomlKind::DateTime:
    return BufferedValue{BufferedMap{{std::string(kDatetimeMarker), BufferedValue{value.text}}}};
  case TomlKind::Array: {
    std::vector<BufferedValue> items;
    items.reserve(value.items.size());
    for (const auto& item : value.items) {
      auto copy = buffer_toml_value(item);
      if (!copy)
        return std::unexpected(std::move(copy.error()));
      items.push_back(std::move(*copy));
    }
    return BufferedValue{std::move(items)};
  }
  case TomlKind::Table: {
    BufferedMap map;
    map.reserve(value.entries.size());
    for (const auto& entry : value.entries) {
      auto copy = buffer_toml_value(entry.value);
      if (!copy)
        return std::unexpected(std::move(copy.error().under(entry.key)));
      map.emplace_back(entry.key, std::move(*copy));
    }
    return BufferedValue{std::move(map)};
  }
  }
  return BufferedValue{BufferedMap{}};
}

} // namespace zel::package
