#include "base/text/trim.hpp"

#include <cstdint>

namespace base::text {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The White_Space character that starts at `pos`, as its byte length; 0 when none.
std::size_t space_at(std::string_view s, std::size_t pos) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b0 = b(pos);
  if (b0 < 0x80)
    return is_white_space(b0) ? 1 : 0;
  if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < s.size() && (b(pos + 1) & 0xC0) == 0x80) {
    return is_white_space(((b0 & 0x1F) << 6) | (b(pos + 1) & 0x3F)) ? 2 : 0;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && pos + 2 < s.size() && (b(pos + 1) & 0xC0) == 0x80 &&
      (b(pos + 2) & 0xC0) == 0x80) {
    const char32_t c = ((b0 & 0x0F) << 12) | ((b(pos + 1) & 0x3F) << 6) | (b(pos + 2) & 0x3F);
    return is_white_space(c) ? 3 : 0;
  }
  return 0;
}

} // namespace

std::string_view trim_whitespace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t n = space_at(text, start);
    if (n == 0)
      break;
    start += n;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the lead byte of the last character.
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<std::uint8_t>(text[lead]) & 0xC0) == 0x80 &&
           end - lead < 3) {
      --lead;
    }
    const std::size_t n = space_at(text, lead);
    if (n == 0 || lead + n != end)
      break;
    end = lead;
  }
  return text.substr(start, end - start);
}

} // namespace base::text
