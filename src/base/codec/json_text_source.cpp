#include "base/codec/json_text_source.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace base::codec {

namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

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

bool all_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return true;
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

bool JsonTextSource::error_here(std::string text) {
  if (failed_)
    return false;
  failed_ = true;
  error_.text = std::move(text);
  stamp_position();
  return false;
}

void JsonTextSource::stamp_position() {
  const std::size_t at = std::min(pos_, text_.size());
  std::string_view before = text_.substr(0, at);
  error_.has_position = true;
  error_.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  auto nl = before.rfind('\n');
  error_.column = nl == std::string_view::npos ? at : at - nl - 1;
}

bool JsonTextSource::error_peek(std::string text) {
  if (failed_)
    return false;
  if (pos_ < text_.size()) {
    ++pos_;
    error_here(std::move(text));
    --pos_;
    return false;
  }
  return error_here(std::move(text));
}

void JsonTextSource::skip_ws() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++pos_;
    } else {
      break;
    }
  }
}

bool JsonTextSource::colon() {
  pending_colon_ = false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() != ':')
    return error_peek("expected `:`");
  ++pos_;
  return true;
}

bool JsonTextSource::enter() {
  if (depth_ + 1 >= kMaxDepth)
    return error_peek("recursion limit exceeded");
  ++depth_;
  first_[depth_] = true;
  ++pos_;
  return true;
}

bool JsonTextSource::peek(Kind& kind) {
  if (failed_)
    return false;
  if (pending_colon_ && !colon())
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofValue));
  switch (cur()) {
  case 'n': kind = Kind::Null; return true;
  case 't':
  case 'f': kind = Kind::Bool; return true;
  case '"': kind = Kind::String; return true;
  case '[': kind = Kind::Array; return true;
  case '{': kind = Kind::Object; return true;
  default:
    if (cur() == '-' || is_digit(cur())) {
      kind = Kind::Number;
      return true;
    }
    return error_peek("expected value");
  }
}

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
  const std::string eof = check_range ? std::string(kEofValue) : std::string("invalid number");
  if (at_end())
    return error_here(eof);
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
      return error_here(eof);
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
      return error_here(eof);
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
    int h = hex_value(text_[pos_++]);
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
    append_utf8(out, first);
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
  append_utf8(out, 0x10000 + ((static_cast<std::uint32_t>(first) - 0xD800) << 10) +
                       (static_cast<std::uint32_t>(second) - 0xDC00));
  return true;
}

bool JsonTextSource::parse_string(std::string& scratch, std::string_view& out, bool skipping) {
  ++pos_; // the opening quote
  const std::size_t start = pos_;
  const char* data = text_.data();
  const std::size_t n = text_.size();
  // Fast path: no escapes, the text is a view of the input.
  while (pos_ < n) {
    char c = data[pos_];
    if (c == '"') {
      out = text_.substr(start, pos_ - start);
      ++pos_;
      // Skipped strings are checked for syntax only.
      if (!skipping && !all_ascii(out) && !valid_utf8(out))
        return error_here("invalid unicode code point");
      return true;
    }
    if (c == '\\')
      break;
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

bool JsonTextSource::begin_array() {
  return enter();
}

bool JsonTextSource::next_element(bool& more) {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofList));
  if (cur() == ']') {
    more = false;
    return true;
  }
  if (!first_[depth_]) {
    if (cur() != ',')
      return error_peek("expected `,` or `]`");
    ++pos_;
    skip_ws();
  }
  first_[depth_] = false;
  if (at_end())
    return error_peek(std::string(kEofValue));
  if (cur() == ']')
    return error_peek("trailing comma");
  more = true;
  return true;
}

bool JsonTextSource::end_array() {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofList));
  if (cur() == ']') {
    ++pos_;
    --depth_;
    return true;
  }
  if (cur() == ',') {
    ++pos_;
    skip_ws();
    if (!at_end() && cur() == ']')
      return error_peek("trailing comma");
  }
  return error_peek("trailing characters");
}

bool JsonTextSource::begin_object() {
  return enter();
}

bool JsonTextSource::next_key(std::string_view& key, bool& more) {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() == '}') {
    more = false;
    return true;
  }
  if (!first_[depth_]) {
    if (cur() != ',')
      return error_peek("expected `,` or `}`");
    ++pos_;
    skip_ws();
  }
  first_[depth_] = false;
  if (at_end())
    return error_peek(std::string(kEofValue));
  if (cur() == '"') {
    if (!parse_string(key_scratch_, key))
      return false;
    pending_colon_ = true;
    more = true;
    return true;
  }
  if (cur() == '}')
    return error_peek("trailing comma");
  return error_peek("key must be a string");
}

bool JsonTextSource::end_object() {
  if (failed_)
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() == '}') {
    ++pos_;
    --depth_;
    return true;
  }
  if (cur() == ',') {
    ++pos_;
    skip_ws();
    if (!at_end() && cur() == '}')
      return error_peek("trailing comma");
  }
  return error_peek("trailing characters");
}

bool JsonTextSource::begin_enum(std::string_view& name, bool& is_map) {
  if (failed_)
    return false;
  if (pending_colon_ && !colon())
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofValue));
  if (cur() == '"') {
    is_map = false;
    return parse_string(key_scratch_, name);
  }
  if (cur() != '{')
    return error_peek("expected value");
  if (!enter())
    return false;
  skip_ws();
  if (!at_end() && cur() == '"') {
    if (!parse_string(key_scratch_, name))
      return false;
    pending_colon_ = true;
    is_map = true;
    return true;
  }
  return fail_type("variant identifier");
}

bool JsonTextSource::end_enum_unit() {
  Kind kind;
  if (!peek(kind))
    return false;
  if (kind != Kind::Null)
    return fail_type("unit");
  if (!take_null())
    return false;
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofObject));
  if (cur() != '}')
    return error_here("expected value");
  ++pos_;
  --depth_;
  return true;
}

bool JsonTextSource::describe_next(Found& found, std::string& scratch) {
  Kind kind;
  if (!peek(kind))
    return false;
  switch (kind) {
  case Kind::Null: found = Found::null(); return take_null();
  case Kind::Bool: {
    bool b = false;
    if (!take_bool(b))
      return false;
    found = Found::of_bool(b);
    return true;
  }
  case Kind::Number: {
    Number number;
    if (!parse_number(number, true))
      return false;
    found = number.found();
    return true;
  }
  case Kind::String: {
    std::string_view view;
    if (!parse_string(scratch, view))
      return false;
    found = Found::of_string(view);
    return true;
  }
  case Kind::Array: found = Found::seq(); return true;
  case Kind::Object: found = Found::map(); return true;
  }
  return false;
}

bool JsonTextSource::fail_type(std::string_view expected) {
  if (failed_)
    return false;
  Found found;
  std::string scratch;
  if (!describe_next(found, scratch))
    return false;
  return error_here(invalid_type(found, expected));
}

bool JsonTextSource::fail(std::string message) {
  return error_here(std::move(message));
}

bool JsonTextSource::fail_deferred(std::string message) {
  if (failed_)
    return false;
  failed_ = true;
  deferred_ = true;
  error_.text = std::move(message);
  error_.has_position = false;
  return false;
}

void JsonTextSource::settle_deferred(Kind container) {
  if (!failed_ || !deferred_)
    return;
  deferred_ = false;
  // The container is closed if its closing bracket comes next, as a successful read would.
  skip_ws();
  const char closer = container == Kind::Array ? ']' : '}';
  if (!at_end() && cur() == closer) {
    ++pos_;
  } else if (container == Kind::Array && !at_end() && cur() == ',') {
    // An array's end also steps over a comma and the blanks after it.
    ++pos_;
    skip_ws();
  }
  stamp_position();
}

namespace {

class TextBuffer final : public Buffered {
public:
  TextBuffer(std::string_view text, std::size_t start) : text_(text), start_(start) {}
  std::unique_ptr<Source> open() const override {
    return std::make_unique<JsonTextSource>(text_, start_);
  }

private:
  std::string_view text_;
  std::size_t start_;
};

} // namespace

std::unique_ptr<Source> JsonTextSource::fork() const {
  auto copy = std::make_unique<JsonTextSource>(text_, pos_);
  copy->pending_colon_ = pending_colon_;
  copy->depth_ = depth_;
  return copy;
}

std::unique_ptr<Buffered> JsonTextSource::buffer_next() {
  if (failed_)
    return nullptr;
  if (pending_colon_ && !colon())
    return nullptr;
  skip_ws();
  const std::size_t start = pos_;
  if (!check_value())
    return nullptr;
  return std::make_unique<TextBuffer>(text_.substr(0, pos_), start);
}

// Walks a value as a typed read of any value would (the same errors), building nothing.
bool JsonTextSource::check_value() {
  Kind kind;
  if (!peek(kind))
    return false;
  switch (kind) {
  case Kind::Null: return take_null();
  case Kind::Bool: {
    bool b;
    return take_bool(b);
  }
  case Kind::Number: {
    Number n;
    return parse_number(n, true);
  }
  case Kind::String: {
    std::string_view view;
    return parse_string(key_scratch_, view);
  }
  case Kind::Array: {
    if (!begin_array())
      return false;
    for (;;) {
      bool more = false;
      if (!next_element(more))
        return false;
      if (!more)
        break;
      if (!check_value())
        return false;
    }
    return end_array();
  }
  case Kind::Object: {
    if (!begin_object())
      return false;
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!next_key(key, more))
        return false;
      if (!more)
        break;
      if (!check_value())
        return false;
    }
    return end_object();
  }
  }
  return false;
}

bool JsonTextSource::skip() {
  if (failed_)
    return false;
  if (pending_colon_ && !colon())
    return false;
  return skip_value();
}

bool JsonTextSource::skip_value() {
  skip_ws();
  if (at_end())
    return error_peek(std::string(kEofValue));
  switch (cur()) {
  case 'n': ++pos_; return ident("ull");
  case 't': ++pos_; return ident("rue");
  case 'f': ++pos_; return ident("alse");
  case '"': {
    std::string_view view;
    return parse_string(key_scratch_, view, true);
  }
  case '[': {
    if (!enter())
      return false;
    skip_ws();
    if (at_end())
      return error_peek(std::string(kEofList));
    if (cur() == ']') {
      ++pos_;
      --depth_;
      return true;
    }
    for (;;) {
      if (!skip_value())
        return false;
      skip_ws();
      if (at_end())
        return error_peek(std::string(kEofList));
      if (cur() == ',') {
        ++pos_;
        continue;
      }
      if (cur() == ']') {
        ++pos_;
        --depth_;
        return true;
      }
      return error_peek("expected `,` or `]`");
    }
  }
  case '{': {
    if (!enter())
      return false;
    skip_ws();
    if (!at_end() && cur() == '}') {
      ++pos_;
      --depth_;
      return true;
    }
    for (;;) {
      skip_ws();
      if (at_end())
        return error_peek(std::string(kEofObject));
      if (cur() != '"')
        return error_peek("key must be a string");
      std::string_view key;
      if (!parse_string(key_scratch_, key, true))
        return false;
      if (!colon() || !skip_value())
        return false;
      skip_ws();
      if (at_end())
        return error_peek(std::string(kEofObject));
      if (cur() == ',') {
        ++pos_;
        continue;
      }
      if (cur() == '}') {
        ++pos_;
        --depth_;
        return true;
      }
      return error_peek("expected `,` or `}`");
    }
  }
  default:
    if (cur() == '-' || is_digit(cur())) {
      // Skipped numbers are checked for syntax only, never for range.
      Number ignored;
      return parse_number(ignored, false);
    }
    return error_peek("expected value");
  }
}

bool JsonTextSource::take_any(nlohmann::json& out) {
  return any_value(out);
}

bool JsonTextSource::any_value(nlohmann::json& out) {
  Kind kind;
  if (!peek(kind))
    return false;
  switch (kind) {
  case Kind::Null: out = nullptr; return take_null();
  case Kind::Bool: {
    bool b = false;
    if (!take_bool(b))
      return false;
    out = b;
    return true;
  }
  case Kind::Number: {
    Number number;
    if (!parse_number(number, true))
      return false;
    switch (number.type) {
    case Number::Type::Unsigned: out = number.u; break;
    case Number::Type::Signed: out = number.i; break;
    case Number::Type::Float: out = number.f; break;
    }
    return true;
  }
  case Kind::String: {
    std::string text;
    if (!take_string(text))
      return false;
    out = std::move(text);
    return true;
  }
  case Kind::Array: {
    if (!begin_array())
      return false;
    out = nlohmann::json::array();
    for (;;) {
      bool more = false;
      if (!next_element(more))
        return false;
      if (!more)
        break;
      nlohmann::json element;
      if (!any_value(element))
        return false;
      out.push_back(std::move(element));
    }
    return end_array();
  }
  case Kind::Object: {
    if (!begin_object())
      return false;
    out = nlohmann::json::object();
    for (;;) {
      bool more = false;
      std::string_view key;
      if (!next_key(key, more))
        return false;
      if (!more)
        break;
      nlohmann::json& slot = out[std::string(key)];
      slot = nullptr;
      if (!any_value(slot))
        return false;
    }
    return end_object();
  }
  }
  return false;
}

bool JsonTextSource::finish() {
  if (failed_)
    return false;
  skip_ws();
  if (!at_end())
    return error_peek("trailing characters");
  return true;
}

} // namespace base::codec
