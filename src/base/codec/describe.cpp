#include "base/codec/describe.hpp"

#include "base/codec/debug_escape.hpp"

#include <charconv>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

namespace base::codec {

std::string describe_float(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  // The shortest digits that read back to the value, then written out without an exponent.
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.')
      digits += c;
  }
  int exponent = std::stoi(std::string(sci.substr(e + 1)));
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  const int point = exponent + 1; // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string describe(const Found& found) {
  using K = Found::Kind;
  switch (found.kind) {
  case K::Null: return "null";
  case K::Unit: return "unit value";
  case K::Bool: return found.boolean ? "boolean `true`" : "boolean `false`";
  case K::Unsigned: return fmt::format("integer `{}`", found.unsigned_value);
  case K::Signed: return fmt::format("integer `{}`", found.signed_value);
  case K::Float: return fmt::format("floating point `{}`", describe_float(found.float_value));
  case K::String: {
    std::string out = "string \"";
    append_debug_escaped(out, found.text);
    out += '"';
    return out;
  }
  case K::Seq: return "sequence";
  case K::Map: return "map";
  }
  return "null";
}

std::string one_of(std::span<const std::string_view> names, std::string_view none_text) {
  switch (names.size()) {
  case 0: return std::string(none_text);
  case 1: return fmt::format("`{}`", names[0]);
  case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
  default: {
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i)
        out += ", ";
      out += '`';
      out += names[i];
      out += '`';
    }
    return out;
  }
  }
}

// The messages below are built by concatenation: readers that try several shapes of a value
// raise (and drop) them in numbers, where formatting showed in profiles.
namespace {

std::string concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts)
    size += part.size();
  std::string out;
  out.reserve(size);
  for (std::string_view part : parts)
    out += part;
  return out;
}

} // namespace

std::string invalid_type(const Found& found, std::string_view expected) {
  return concat({"invalid type: ", describe(found), ", expected ", expected});
}

std::string invalid_value(const Found& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(found), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view key) {
  return concat({"missing field `", key, "`"});
}

std::string duplicate_field(std::string_view key) {
  return concat({"duplicate field `", key, "`"});
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  return fmt::format("unknown variant `{}`, expected {}", name,
                     one_of(variants, "there are no variants"));
}

std::string unknown_field(std::string_view key, std::span<const std::string_view> fields) {
  return fmt::format("unknown field `{}`, expected {}", key, one_of(fields, "there are no fields"));
}

std::string untagged_mismatch(std::string_view union_name) {
  return concat({"data did not match any variant of untagged enum ", union_name});
}

std::string struct_expecting(std::string_view name) {
  return fmt::format("struct {}", name);
}

std::string struct_array_expecting(std::string_view name, std::size_t n) {
  return fmt::format("struct {} with {} element{}", name, n, n == 1 ? "" : "s");
}

} // namespace base::codec
