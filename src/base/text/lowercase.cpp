#include "base/text/lowercase.hpp"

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

// One character decoded at `at`, with its length; none for bytes that are not UTF-8.
struct Decoded {
  char32_t c;
  std::size_t length;
};

std::optional<Decoded> decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80)
    return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size())
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return std::nullopt;
  return Decoded{c, length};
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character before `end`, when the bytes there are UTF-8.
std::optional<Decoded> decode_before(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
      auto decoded = decode(text, start);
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
    if (!is_case_ignorable(before->c)) {
      cased_before = is_cased(before->c);
      break;
    }
    end -= before->length;
  }
  if (!cased_before)
    return false;
  for (std::size_t next = at + length; next < text.size();) {
    auto after = decode(text, next);
    if (!after)
      return true;
    if (!is_case_ignorable(after->c))
      return !is_cased(after->c);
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
    auto decoded = decode(text, at);
    if (!decoded) {
      out += text[at++];
      continue;
    }
    const char32_t c = decoded->c;
    if (c == kCapitalIWithDot) {
      out += "i\xCC\x87";
    } else if (c == kCapitalSigma) {
      encode(ends_a_word(text, at, decoded->length) ? 0x03C2 : 0x03C3, out);
    } else {
      encode(lower_of(c), out);
    }
    at += decoded->length;
  }
  return out;
}

} // namespace base::text
