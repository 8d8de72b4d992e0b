#include "base/text/lowercase.hpp"

#include "base/text/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace base::text {
namespace {

struct LowerRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t step;
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "base/text/lowercase_tables.inc"

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kCapitalIWithDot = 0x0130;

template <std::size_t N> bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
  const auto* it =
      std::upper_bound(std::begin(ranges), std::end(ranges), c,
                       [](char32_t value, const CodeRange& r) { return value < r.first; });
  return it != std::begin(ranges) && c <= std::prev(it)->last;
}

char32_t lower_of(char32_t c) {
  const auto* it =
      std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), c,
                       [](char32_t value, const LowerRun& r) { return value < r.first; });
  if (it == std::begin(kLowerRuns))
    return c;
  const LowerRun& run = *std::prev(it);
  if (c > run.last || (c - run.first) % run.step != 0)
    return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
}

// The character before `end`, when the bytes there are UTF-8.
std::optional<DecodedChar> decode_before(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
      auto decoded = decode_utf8_at(text, start);
      if (decoded && start + decoded->length == end)
        return decoded;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool is_cased(char32_t c) {
  return in_ranges(kCased, c);
}
bool is_case_ignorable(char32_t c) {
  return in_ranges(kCaseIgnorable, c);
}

// Final_Sigma: a cased character comes before the sigma (case-ignorable ones between them
// skipped) and none comes after it in the same way.
bool ends_a_word(std::string_view text, std::size_t at, std::size_t length) {
  bool cased_before = false;
  for (std::size_t end = at; end > 0;) {
    auto before = decode_before(text, end);
    if (!before)
      break;
    if (!is_case_ignorable(before->value)) {
      cased_before = is_cased(before->value);
      break;
    }
    end -= before->length;
  }
  if (!cased_before)
    return false;
  for (std::size_t next = at + length; next < text.size();) {
    auto after = decode_utf8_at(text, next);
    if (!after)
      return true;
    if (!is_case_ignorable(after->value))
      return !is_cased(after->value);
    next += after->length;
  }
  return true;
}

} // namespace

std::string to_lowercase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::transform(text.begin(), text.end(), std::back_inserter(out), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
  }
  for (std::size_t at = 0; at < text.size();) {
    auto decoded = decode_utf8_at(text, at);
    if (!decoded) {
      out += text[at++];
      continue;
    }
    const char32_t c = decoded->value;
    if (c == kCapitalIWithDot) {
      out += "i\xCC\x87";
    } else if (c == kCapitalSigma) {
      append_utf8(out, ends_a_word(text, at, decoded->length) ? 0x03C2 : 0x03C3);
    } else {
      append_utf8(out, lower_of(c));
    }
    at += decoded->length;
  }
  return out;
}

} // namespace base::text
