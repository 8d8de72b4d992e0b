// The scalars of the pull reader: literals, numbers, strings and their escapes.
#include "base/codec/json_text_source.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/codec/json_text_words.hpp"
#include "base/text/hex_digit.hpp"
#include "base/text/utf8.hpp"

namespace base::codec {

using json_text::is_digit;
using json_text::kEofString;
using json_text::kEofValue;

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n)
      return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of each byte of the word that is a quote, a backslash or a control character.
// Bytes after the first flagged one may be flagged falsely (a borrow runs upwards), but the
// first flag is always a true one.
std::uint64_t plain_run_ends(std::uint64_t word) {
  const std::uint64_t quotes = word ^ (kOnes * '"');
  const std::uint64_t backslashes = word ^ (kOnes * '\\');
  const std::uint64_t flags = ((quotes - kOnes) & ~quotes) |
                              ((backslashes - kOnes) & ~backslashes) |
                              ((word - kOnes * 0x20) & ~word);
  return flags & kHighBits;
}

// Whether a number text that does not fit a double is too large (true) or too small (false).
bool overflows(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-')
    ++i;
  long long point_exp = 0; // decimal exponent of the first significant digit
  bool seen_nonzero = false;
  bool after_point = false;
  long long int_digits = 0;
  long long leading_frac_zeros = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    char c = text[i];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (!after_point) {
      if (seen_nonzero || c != '0') {
        seen_nonzero = true;
        ++int_digits;
      }
    } else if (!seen_nonzero) {
      if (c == '0') {
        ++leading_frac_zeros;
      } else {
        seen_nonzero = true;
      }
    }
  }
  point_exp = int_digits > 0 ? int_digits : -leading_frac_zeros;
  long long exp = 0;
  if (i < text.size()) {
    ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      neg = text[i++] == '-';
    for (; i < text.size(); ++i) {
      if (exp < 100000000)
        exp = exp * 10 + (text[i] - '0');
    }
    if (neg)
      exp = -exp;
  }
  return point_exp + exp > 0;
}

} // namespace

bool JsonTextSource::ident(std::string_view rest) {
  for (char c : rest) {
    if (at_end())
      return error_here(std::string(kEofValue));
    if (text_[pos_++] != c)
      return error_here("expected ident");
  }
  return true;
}

bool JsonTextSource::take_null() {
  ++pos_;
  return ident("ull");
}

bool JsonTextSource::take_bool(bool& out) {
  out = cur() == 't';
  ++pos_;
  return ident(out ? "rue" : "alse");
}

// Whether the number text in [start, end) has no digit other than 0 before its exponent.
bool JsonTextSource::zero_digits(std::size_t start, std::size_t end) const {
  for (std::size_t i = start; i < end; ++i) {
    char c = text_[i];
    if (c == 'e' || c == 'E')
      break;
    if (c >= '1' && c <= '9')
      return false;
  }
  return true;
}

bool JsonTextSource::take_number(Number& out) {
  return parse_number(out, true);
}

bool JsonTextSource::parse_number(Number& out, bool check_range) {
  const std::size_t start = pos_;
  bool negative = false;
  if (cur() == '-') {
    negative = true;
    ++pos_;
  }
  // A skipped number ending early is an invalid number rather than an early end.
  const std::string_view eof = check_range ? kEofValue : std::string_view("invalid number");
  if (at_end())
    return error_here(std::string(eof));
  std::uint64_t magnitude = 0;
  bool overflow = false;
  if (cur() == '0') {
    ++pos_;
    if (!at_end() && is_digit(cur()))
      return error_peek("invalid number");
  } else if (is_digit(cur())) {
    while (!at_end() && is_digit(cur())) {
      auto digit = static_cast<std::uint64_t>(cur() - '0');
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
        overflow = true;
      magnitude = magnitude * 10 + digit;
      ++pos_;
    }
  } else {
    return error_peek("invalid number");
  }
  bool is_float = false;
  if (!at_end() && cur() == '.') {
    ++pos_;
    if (at_end())
      return error_here(std::string(eof));
    if (!is_digit(cur()))
      return error_peek("invalid number");
    while (!at_end() && is_digit(cur()))
      ++pos_;
    is_float = true;
  }
  if (!at_end() && (cur() == 'e' || cur() == 'E')) {
    ++pos_;
    bool positive_exponent = true;
    if (!at_end() && (cur() == '+' || cur() == '-'))
      positive_exponent = text_[pos_++] == '+';
    if (at_end())
      return error_here(std::string(eof));
    if (!is_digit(cur()))
      return error_peek("invalid number");
    // An exponent past the 32-bit range is out of range where it overflows (a value that is
    // not zero growing), or makes the value zero.
    std::int64_t exponent = 0;
    bool exponent_overflow = false;
    while (!at_end() && is_digit(cur())) {
      exponent = exponent * 10 + (cur() - '0');
      ++pos_;
      if (!exponent_overflow && exponent > std::numeric_limits<std::int32_t>::max()) {
        exponent_overflow = true;
        if (check_range && positive_exponent && !zero_digits(start, pos_))
          return error_here("number out of range");
      }
      if (exponent_overflow)
        exponent = std::numeric_limits<std::int32_t>::max();
    }
    is_float = true;
  }
  if (!is_float && !overflow) {
    if (!negative) {
      out.type = Number::Type::Unsigned;
      out.u = magnitude;
      return true;
    }
    if (magnitude == 0) {
      out.type = Number::Type::Float;
      out.f = -0.0;
      return true;
    }
    if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
      out.type = Number::Type::Signed;
      out.i = static_cast<std::int64_t>(0 - magnitude);
      return true;
    }
  }
  if (!check_range)
    return true;
  std::string_view digits = text_.substr(start, pos_ - start);
  double value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (overflows(digits))
      return error_here("number out of range");
    value = negative ? -0.0 : 0.0;
  } else if (std::isinf(value)) {
    return error_here("number out of range");
  }
  out.type = Number::Type::Float;
  out.f = value;
  return true;
}

bool JsonTextSource::hex4(std::uint16_t& out) {
  // Four digits must remain before any is judged.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return error_here(std::string(kEofString));
  }
  std::uint16_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end())
      return error_here(std::string(kEofString));
    int h = base::text::hex_digit_value(text_[pos_++]);
    if (h < 0)
      return error_here("invalid escape");
    v = static_cast<std::uint16_t>(v * 16 + h);
  }
  out = v;
  return true;
}

bool JsonTextSource::parse_escape(std::string& out, bool skipping) {
  if (at_end())
    return error_here(std::string(kEofString));
  char c = text_[pos_++];
  switch (c) {
  case '"': out += '"'; return true;
  case '\\': out += '\\'; return true;
  case '/': out += '/'; return true;
  case 'b': out += '\b'; return true;
  case 'f': out += '\f'; return true;
  case 'n': out += '\n'; return true;
  case 'r': out += '\r'; return true;
  case 't': out += '\t'; return true;
  case 'u': break;
  default: return error_here("invalid escape");
  }
  std::uint16_t first = 0;
  if (!hex4(first))
    return false;
  if (skipping)
    return true; // a skipped string's escapes are checked for form only
  if (first >= 0xDC00 && first <= 0xDFFF)
    return error_here("lone leading surrogate in hex escape");
  if (first < 0xD800 || first > 0xDBFF) {
    base::text::append_utf8(out, first);
    return true;
  }
  if (at_end())
    return error_here(std::string(kEofString));
  if (text_[pos_++] != '\\')
    return error_here("unexpected end of hex escape");
  if (at_end())
    return error_here(std::string(kEofString));
  if (text_[pos_++] != 'u')
    return error_here("unexpected end of hex escape");
  std::uint16_t second = 0;
  if (!hex4(second))
    return false;
  if (second < 0xDC00 || second > 0xDFFF) {
    return error_here("lone leading surrogate in hex escape");
  }
  base::text::append_utf8(out, 0x10000 + ((static_cast<std::uint32_t>(first) - 0xD800) << 10) +
                                   (static_cast<std::uint32_t>(second) - 0xDC00));
  return true;
}

bool JsonTextSource::parse_string(std::string& scratch, std::string_view& out, bool skipping) {
  ++pos_; // the opening quote
  const std::size_t start = pos_;
  const char* data = text_.data();
  const std::size_t n = text_.size();
  // Fast path: no escapes, the text is a view of the input. Bytes past ASCII are noted on the
  // way, so only a string that has some is checked for UTF-8.
  unsigned char high = 0;
  std::uint64_t high_words = 0;
  // Eight bytes at a time while none of them ends the plain run; in the word that holds the
  // first such byte, the bytes before it are stepped over at once, and the byte loop below
  // starts at it.
  while (n - pos_ >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data + pos_, 8);
    const std::uint64_t ends = plain_run_ends(word);
    if (ends != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        // The lowest flag is the first byte in text order; below it lie the plain bytes.
        high_words |= word & (ends - 1);
        pos_ += static_cast<std::size_t>(std::countr_zero(ends)) / 8;
      }
      break;
    }
    high_words |= word;
    pos_ += 8;
  }
  if ((high_words & kHighBits) != 0)
    high = 0x80;
  while (pos_ < n) {
    char c = data[pos_];
    if (c == '"') {
      out = text_.substr(start, pos_ - start);
      ++pos_;
      // Skipped strings are checked for syntax only.
      if (!skipping && (high & 0x80) != 0 && !valid_utf8(out))
        return error_here("invalid unicode code point");
      return true;
    }
    if (c == '\\')
      break;
    high |= static_cast<unsigned char>(c);
    if (static_cast<unsigned char>(c) < 0x20) {
      // A skipped string reports the place before the character, a read one after it.
      if (!skipping)
        ++pos_;
      return error_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    ++pos_;
  }
  if (pos_ >= n)
    return error_here(std::string(kEofString));
  scratch.assign(text_.substr(start, pos_ - start));
  std::size_t segment = pos_;
  while (pos_ < n) {
    char c = data[pos_];
    if (c == '"') {
      scratch.append(text_.substr(segment, pos_ - segment));
      ++pos_;
      if (!skipping && !valid_utf8(scratch))
        return error_here("invalid unicode code point");
      out = scratch;
      return true;
    }
    if (c == '\\') {
      scratch.append(text_.substr(segment, pos_ - segment));
      ++pos_;
      if (!parse_escape(scratch, skipping))
        return false;
      segment = pos_;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      // A skipped string reports the place before the character, a read one after it.
      if (!skipping)
        ++pos_;
      return error_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    ++pos_;
  }
  return error_here(std::string(kEofString));
}

bool JsonTextSource::take_string(std::string& out) {
  std::string_view view;
  if (!parse_string(out, view))
    return false;
  if (view.data() != out.data())
    out.assign(view);
  return true;
}

} // namespace base::codec
