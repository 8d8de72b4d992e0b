#include "zel/package/toml_describe.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zel::package {
namespace {

using u128 = unsigned __int128;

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

// The literal's magnitude, or none beyond 128 bits.
std::optional<u128> magnitude(std::string_view literal, bool& negative) {
  negative = false;
  int base = 10;
  if (literal.size() > 2 && literal[0] == '0' &&
      (literal[1] == 'x' || literal[1] == 'o' || literal[1] == 'b')) {
    base = literal[1] == 'x' ? 16 : literal[1] == 'o' ? 8 : 2;
    literal.remove_prefix(2);
  } else if (!literal.empty() && (literal[0] == '+' || literal[0] == '-')) {
    negative = literal[0] == '-';
    literal.remove_prefix(1);
  }
  u128 value = 0;
  const u128 max = ~u128{0};
  for (char c : literal) {
    if (c == '_')
      continue;
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : c - 'A' + 10;
    if (value > (max - static_cast<u128>(digit)) / static_cast<u128>(base))
      return std::nullopt;
    value = value * static_cast<u128>(base) + static_cast<u128>(digit);
  }
  return value;
}

std::expected<std::string, ReadError> describe_big_integer(std::string_view literal) {
  bool negative = false;
  const auto value = magnitude(literal, negative);
  const u128 i64_neg_limit = u128{1} << 63; // |i64 min|
  const u128 u64_max = std::numeric_limits<std::uint64_t>::max();
  const u128 i128_max = (u128{1} << 127) - 1;
  if (!value || (negative && *value > i128_max + 1)) {
    return std::unexpected(ReadError{"integer number overflowed", {}, {}});
  }
  std::string digits = to_decimal(*value);
  if (negative && *value != 0) digits.insert(digits.begin(), '-');
  if (negative ? *value <= i64_neg_limit : *value <= u64_max) {
    return fmt::format("integer `{}`", digits);
  }
  if (negative || *value <= i128_max)
    return fmt::format("integer `{}` as i128", digits);
  return fmt::format("integer `{}` as u128", digits);
}

} // namespace

std::string quote_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\0': out += "\\0"; break;
    default:
      if (u < 0x20 || u == 0x7F) {
        out += fmt::format("\\u{{{:x}}}", u);
      } else {
        out += c;
      }
    }
  }
  out += '"';
  return out;
}

std::string format_float(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  // The shortest round-trip digits come from the scientific form; they are then laid out in
  // plain decimal notation.
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.')
      digits += c;
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  const int point = exponent + 1; // digits before the decimal point
  if (point <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::expected<std::string, ReadError> describe_found(const TomlValue& value) {
  switch (value.kind) {
  case TomlKind::String: return "string " + quote_string(value.text);
  case TomlKind::Integer:
    if (value.out_of_range)
      return describe_big_integer(value.text);
    return fmt::format("integer `{}`", value.integer);
  case TomlKind::Float:
    if (value.out_of_range) {
      return std::unexpected(ReadError{"floating-point number overflowed", {}, {}});
    }
    return fmt::format("floating point `{}`", format_float(value.floating));
  case TomlKind::Boolean: return fmt::format("boolean `{}`", value.boolean);
  case TomlKind::Array: return std::string("sequence");
  case TomlKind::Table:
  case TomlKind::DateTime: return std::string("map");
  }
  return std::string("map");
}

std::optional<std::uint64_t> unsigned_integer(const TomlValue& value) {
  if (value.kind != TomlKind::Integer || !value.out_of_range)
    return std::nullopt;
  bool negative = false;
  const auto m = magnitude(value.text, negative);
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

std::string expected_names(std::initializer_list<std::string_view> names) {
  std::string out;
  if (names.size() == 1)
    return fmt::format("`{}`", *names.begin());
  if (names.size() == 2)
    return fmt::format("`{}` or `{}`", *names.begin(), *(names.begin() + 1));
  out = "one of ";
  bool first = true;
  for (auto name : names) {
    if (!first)
      out += ", ";
    out += fmt::format("`{}`", name);
    first = false;
  }
  return out;
}

std::string unknown_field(std::string_view key, std::string_view expected) {
  return fmt::format("unknown field `{}`, expected {}", key, expected);
}
std::string missing_field(std::string_view key) {
  return fmt::format("missing field `{}`", key);
}
std::string duplicate_field(std::string_view key) {
  return fmt::format("duplicate field `{}`", key);
}
std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

} // namespace zel::package
