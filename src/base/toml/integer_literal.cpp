#include "base/toml/integer_literal.hpp"

#include <cstdint>
#include <limits>

namespace base::toml {

std::optional<u128> integer_magnitude(std::string_view literal, bool& negative) {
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

bool fits_i64(std::string_view literal) {
  bool negative = false;
  const auto value = integer_magnitude(literal, negative);
  const u128 limit =
      static_cast<u128>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  return value && *value <= limit;
}

} // namespace base::toml
