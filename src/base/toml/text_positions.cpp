#include "base/toml/text_positions.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace base::toml {

namespace {

bool is_ascii(std::string_view line) {
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    high |= word;
  }
  for (; i < line.size(); ++i)
    high |= static_cast<unsigned char>(line[i]);
  return (high & 0x8080808080808080ull) == 0;
}

} // namespace

// The parser drops a leading byte order mark before it starts counting, so the first line's
// columns begin behind it.
TextPositions::TextPositions(std::string_view text) : text_(text) {
  std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    starts_.push_back(start);
    const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
              : text.size();
    ascii_.push_back(is_ascii(text.substr(start, end - start)));
    if (!found)
      break;
    start = end + 1;
  }
}

std::size_t TextPositions::offset(const ::toml::source_position& pos) const {
  if (pos.line == 0)
    return 0;
  if (pos.line > starts_.size())
    return text_.size();
  std::size_t at = starts_[pos.line - 1];
  if (ascii_[pos.line - 1])
    return std::min(at + (pos.column ? pos.column - 1 : 0), text_.size());
  for (std::size_t column = 1; column < pos.column && at < text_.size();) {
    ++at;
    if (at >= text_.size() || (static_cast<unsigned char>(text_[at]) & 0xC0) != 0x80)
      ++column;
  }
  return std::min(at, text_.size());
}

Span TextPositions::span(const ::toml::source_region& region) const {
  const std::size_t begin = offset(region.begin);
  return {begin, std::max(begin, offset(region.end))};
}

} // namespace base::toml
