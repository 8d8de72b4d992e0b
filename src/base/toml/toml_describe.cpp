#include "base/toml/toml_describe.hpp"

#include "base/codec/describe.hpp"
#include "base/toml/integer_literal.hpp"
#include "base/toml/toml_tree_state.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace base::toml {

namespace codec = base::codec;

namespace {

std::string to_decimal(u128 value) {
  char digits[40];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  std::reverse(digits, digits + n);
  return std::string(digits, n);
}

std::expected<std::string, ReadError> describe_big_integer(std::string_view literal) {
  bool negative = false;
  const auto value = integer_magnitude(literal, negative);
  const u128 i64_neg_limit = u128{1} << 63; // |i64 min|
  const u128 u64_max = std::numeric_limits<std::uint64_t>::max();
  const u128 i128_max = (u128{1} << 127) - 1;
  if (!value || (negative && *value > i128_max + 1)) {
    return std::unexpected(ReadError{"integer number overflowed", {}, {}});
  }
  std::string digits = to_decimal(*value);
  if (negative && *value != 0)
    digits.insert(digits.begin(), '-');
  if (negative ? *value <= i64_neg_limit : *value <= u64_max) {
    return fmt::format("integer `{}`", digits);
  }
  if (negative || *value <= i128_max)
    return fmt::format("integer `{}` as i128", digits);
  return fmt::format("integer `{}` as u128", digits);
}

} // namespace

std::expected<std::string, ReadError> describe_found(const TomlValue& value) {
  switch (value.kind()) {
  case TomlKind::String: return codec::describe(codec::Found::of_string(value.text()));
  case TomlKind::Integer:
    if (value.out_of_range())
      return describe_big_integer(value.text());
    return codec::describe(codec::Found::of_signed(value.integer()));
  case TomlKind::Float:
    if (value.out_of_range()) {
      return std::unexpected(ReadError{"floating-point number overflowed", {}, {}});
    }
    return codec::describe(codec::Found::of_float(value.floating()));
  case TomlKind::Boolean: return codec::describe(codec::Found::of_bool(value.boolean()));
  case TomlKind::Array: return codec::describe(codec::Found::seq());
  case TomlKind::Table:
  case TomlKind::DateTime: return codec::describe(codec::Found::map());
  }
  return codec::describe(codec::Found::map());
}

std::optional<std::uint64_t> unsigned_integer(const TomlValue& value) {
  if (value.kind() != TomlKind::Integer || !value.out_of_range())
    return std::nullopt;
  bool negative = false;
  const auto m = integer_magnitude(value.text(), negative);
  if (!m || negative || *m > std::numeric_limits<std::uint64_t>::max())
    return std::nullopt;
  return static_cast<std::uint64_t>(*m);
}

ReadError invalid_type(const TomlValue& value, std::string_view expected) {
  auto found = describe_found(value);
  if (!found)
    return std::move(found.error());
  return ReadError{fmt::format("invalid type: {}, expected {}", *found, expected), {}, {}};
}

std::optional<ReadError> find_number_fault(const TomlValue& value,
                                           std::optional<ReadError> (*fault_of)(const TomlValue&)) {
  // Only the literals the parser could not hold are out of range.
  if (value.tree()->wide.empty())
    return std::nullopt;
  switch (value.kind()) {
  case TomlKind::Integer:
  case TomlKind::Float: return fault_of(value);
  case TomlKind::Array:
    for (std::size_t i = 0, n = value.size(); i < n; ++i) {
      if (auto error = find_number_fault(value.item(i), fault_of))
        return error;
    }
    return std::nullopt;
  case TomlKind::Table:
    for (const TomlEntry entry : value.entries()) {
      if (auto error = find_number_fault(entry.value(), fault_of))
        return std::move(error->under(entry.key()));
    }
    return std::nullopt;
  default: return std::nullopt;
  }
}

std::optional<ReadError> find_overflowing_number(const TomlValue& value) {
  return find_number_fault(value, [](const TomlValue& number) -> std::optional<ReadError> {
    if (number.out_of_range()) {
      if (auto described = describe_found(number); !described)
        return std::move(described.error());
    }
    return std::nullopt;
  });
}

} // namespace base::toml
