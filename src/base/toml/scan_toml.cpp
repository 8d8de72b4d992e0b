#include "base/toml/scan_toml.hpp"

#include "base/toml/integer_literal.hpp"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace base::toml {
namespace {

bool is_digit_run(std::string_view s, int base) {
  if (s.empty() || s.front() == '_' || s.back() == '_')
    return false;
  char prev = 0;
  for (char c : s) {
    if (c == '_') {
      if (prev == '_')
        return false;
    } else {
      const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : std::isxdigit(static_cast<unsigned char>(c))
                        ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                        : 99;
      if (v >= base)
        return false;
    }
    prev = c;
  }
  return true;
}

// Whether a well-formed float literal lies beyond the double range (1e400; not 1e-400, which
// the parser takes as zero).
bool overflows_double(std::string_view literal) {
  std::string digits;
  for (char c : literal) {
    if (c != '_')
      digits.push_back(c);
  }
  errno = 0;
  const double value = std::strtod(digits.c_str(), nullptr);
  return std::isinf(value);
}

// "YYYY-MM-DD", which a blank and a time may follow within one date-time.
bool is_date(std::string_view token) {
  if (token.size() != 10 || token[4] != '-' || token[7] != '-')
    return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(token[i])))
      return false;
  }
  return true;
}

// Byte classes of the scan's inner loops, looked up rather than compared in turn.
enum ByteClass : unsigned char {
  kBareKey = 1,    // may stand in a bare key
  kTokenEnd = 2,   // ends a number, boolean or date-time
  kBasicStop = 4,  // stops a run of a single-line basic string: '"', '\\', line breaks
  kLiteralStop = 8 // stops a run of a single-line literal string: '\'', line breaks
};

constexpr std::array<unsigned char, 256> kByteClasses = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const bool bare = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (bare)
      table[c] |= kBareKey;
  }
  for (char c : std::string_view(" \t,]}#\r\n[{\"'="))
    table[static_cast<unsigned char>(c)] |= kTokenEnd;
  for (char c : std::string_view("\"\\\r\n"))
    table[static_cast<unsigned char>(c)] |= kBasicStop;
  for (char c : std::string_view("'\r\n"))
    table[static_cast<unsigned char>(c)] |= kLiteralStop;
  return table;
}();

bool has_class(char c, ByteClass byte_class) {
  return (kByteClasses[static_cast<unsigned char>(c)] & byte_class) != 0;
}

bool is_bare_key_byte(char c) {
  return has_class(c, kBareKey);
}

// The character at the start of `text` as shown in a message: the whole UTF-8 sequence.
std::string character_at(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  length = std::min(length, text.size());
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      return fmt::format("\\x{:02X}", lead);
  }
  if (length == 1 && lead >= 0x80)
    return fmt::format("\\x{:02X}", lead);
  return std::string(text.substr(0, length));
}

class Scanner {
public:
  explicit Scanner(std::string_view text) : s_(text) {}

  TomlScan run() {
    if (s_.starts_with("\xEF\xBB\xBF"))
      i_ = 3;
    out_.complete = scan_document() && !out_.fault;
    return std::move(out_);
  }

private:
  // Every scanning step returns false when the text cannot be followed (or a fault was met).
  enum class Container { Array, Table };
  struct Frame {
    Container kind;
    std::size_t depth; // of the container itself
  };

  bool at_end() const { return i_ >= s_.size(); }
  char at(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

  bool fault(std::size_t offset, std::string message) {
    out_.fault = ScanFault{offset, std::move(message)};
    return false;
  }
  bool check_depth(std::size_t depth, std::size_t offset) {
    if (depth <= kMaxTomlDepth)
      return true;
    return fault(offset, fmt::format("document nested deeper than {} levels", kMaxTomlDepth));
  }

  void skip_blanks() {
    while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t'))
      ++i_;
  }
  void skip_comment() {
    if (at() != '#')
      return;
    while (!at_end() && s_[i_] != '\n')
      ++i_;
  }
  // A line feed, or a carriage return and a line feed.
  bool skip_newline() {
    if (at() == '\n') {
      ++i_;
      return true;
    }
    if (at() == '\r' && at(1) == '\n') {
      i_ += 2;
      return true;
    }
    return false;
  }
  // Blanks, comments and line breaks, as arrays and inline tables allow between values.
  void skip_space() {
    for (;;) {
      skip_blanks();
      skip_comment();
      if (!skip_newline())
        return;
    }
  }
  // The rest of a line after a key/value pair or a header.
  bool end_of_line() {
    skip_blanks();
    skip_comment();
    return at_end() || skip_newline();
  }

  bool scan_document() {
    std::size_t table_depth = 0;
    for (;;) {
      skip_blanks();
      skip_comment();
      if (at_end())
        return true;
      if (skip_newline())
        continue;
      if (at() == '[') {
        if (!scan_header(table_depth))
          return false;
        continue;
      }
      std::size_t parts = 0;
      if (!scan_key(table_depth, parts))
        return false;
      skip_blanks();
      if (at() != '=')
        return false;
      ++i_;
      skip_blanks();
      if (!scan_value(table_depth + parts) || !end_of_line())
        return false;
    }
  }

  bool scan_header(std::size_t& table_depth) {
    const bool array = at(1) == '[';
    i_ += array ? 2 : 1;
    skip_blanks();
    std::size_t parts = 0;
    if (!scan_key(0, parts))
      return false;
    // An element of an array of tables lies one level below the array.
    if (array && !check_depth(parts + 1, i_))
      return false;
    skip_blanks();
    if (at() != ']' || (array && at(1) != ']'))
      return false;
    i_ += array ? 2 : 1;
    table_depth = parts + (array ? 1 : 0);
    return end_of_line();
  }

  // A dotted key; each part makes a table one level deeper than `base`.
  bool scan_key(std::size_t base, std::size_t& parts) {
    for (;;) {
      skip_blanks();
      const std::size_t start = i_;
      if (at() == '"' || at() == '\'') {
        if (at(1) == at() && at(2) == at())
          return false; // multi-line strings are no keys
        if (!scan_string())
          return false;
      } else if (!scan_bare_key()) {
        return false;
      }
      ++parts;
      if (!check_depth(base + parts, start))
        return false;
      skip_blanks();
      if (at() != '.')
        return true;
      ++i_;
    }
  }

  bool scan_bare_key() {
    const std::size_t start = i_;
    while (!at_end()) {
      const char c = s_[i_];
      if (is_bare_key_byte(c)) {
        ++i_;
        continue;
      }
      // Letters beyond ASCII and '+' are taken by the parser's TOML 1.1 mode, though TOML 1.1
      // refuses them; anything else it refuses itself.
      if (c == '+' || static_cast<unsigned char>(c) >= 0x80) {
        return fault(i_, fmt::format("Error while parsing key: bare keys are made of ASCII "
                                     "letters, digits, '-' and '_', saw '{}'",
                                     character_at(s_.substr(i_))));
      }
      break;
    }
    return i_ > start;
  }

  // A string of any of the four kinds, starting at its delimiter.
  bool scan_string() {
    const char quote = at();
    const bool multi_line = at(1) == quote && at(2) == quote;
    if (multi_line) {
      i_ += 3;
      while (!at_end()) {
        const char c = s_[i_];
        if (c == '\\' && quote == '"') {
          i_ += 2;
          continue;
        }
        if (c == quote && at(1) == quote && at(2) == quote) {
          // Up to two quotes of the content may stand right before the closing three.
          std::size_t run = 0;
          while (at(run) == quote)
            ++run;
          if (run > 5)
            return false;
          i_ += run;
          return true;
        }
        ++i_;
      }
      return false;
    }
    ++i_;
    const ByteClass stop = quote == '"' ? kBasicStop : kLiteralStop;
    while (!at_end()) {
      const char c = s_[i_];
      if (!has_class(c, stop)) {
        ++i_;
        continue;
      }
      if (c == '\n' || c == '\r')
        return false;
      if (c == '\\') {
        i_ += 2;
        continue;
      }
      ++i_;
      return true;
    }
    return false;
  }

  // A number, boolean or date-time.
  bool scan_token() {
    const std::size_t start = i_;
    const auto ends = [](char c) { return has_class(c, kTokenEnd); };
    while (!at_end() && !ends(s_[i_]))
      ++i_;
    // A date, a blank and a time make one date-time.
    if (is_date(s_.substr(start, i_ - start)) && at() == ' ' &&
        std::isdigit(static_cast<unsigned char>(at(1))) &&
        std::isdigit(static_cast<unsigned char>(at(2))) && at(3) == ':') {
      ++i_;
      while (!at_end() && !ends(s_[i_]))
        ++i_;
    }
    const std::string_view token = s_.substr(start, i_ - start);
    if (token.empty())
      return false;
    std::string_view unsigned_token = token;
    if (unsigned_token.front() == '+' || unsigned_token.front() == '-')
      unsigned_token.remove_prefix(1);
    if (unsigned_token.starts_with("0x") &&
        unsigned_token.find_first_of(".pP") != std::string_view::npos) {
      return fault(start, "Error while parsing hexadecimal floating-point: hexadecimal "
                          "floating-point values are not supported in TOML 1.1");
    }
    // The shortest integer beyond 64 bits takes 18 characters (0x8000000000000000); a float
    // beyond the double range needs an exponent or over 300 digits.
    if (token.size() >= 18 && is_toml_integer_literal(token)) {
      if (!fits_i64(token))
        out_.wide_numbers.push_back(WideNumber{start, std::string(token), false});
    } else if ((token.size() > 300 || token.find_first_of("eE") != std::string_view::npos) &&
               is_toml_float_literal(token) && overflows_double(token)) {
      out_.wide_numbers.push_back(WideNumber{start, std::string(token), true});
    }
    return true;
  }

  // A value lying `depth` levels below the root, with everything inside it.
  bool scan_value(std::size_t depth) {
    std::vector<Frame>& open = open_;
    open.clear();
    for (;;) {
      if (!check_depth(depth, i_))
        return false;
      const char c = at();
      bool opened = false;
      if (c == '"' || c == '\'') {
        if (!scan_string())
          return false;
      } else if (c == '[' || c == '{') {
        ++i_;
        open.push_back(Frame{c == '[' ? Container::Array : Container::Table, depth});
        opened = true;
      } else if (!scan_token()) {
        return false;
      }
      if (!next_element(open, opened, depth))
        return false;
      if (open.empty())
        return true;
    }
  }

  // After a value, or right after a container opened: steps out of every container that closes
  // (a trailing comma allowed) to the start of the next element, whose depth it sets; with no
  // container left open, the value is complete.
  bool next_element(std::vector<Frame>& open, bool opened, std::size_t& depth) {
    while (!open.empty()) {
      const Frame frame = open.back();
      const char close = frame.kind == Container::Array ? ']' : '}';
      skip_space();
      if (!opened) {
        if (at() == close) {
          ++i_;
          open.pop_back();
          continue;
        }
        if (at() != ',')
          return false;
        ++i_;
        skip_space();
      }
      if (at() == close) {
        ++i_;
        open.pop_back();
        opened = false;
        continue;
      }
      if (at() == ',')
        return false;
      if (frame.kind == Container::Array) {
        depth = frame.depth + 1;
        return true;
      }
      std::size_t parts = 0;
      if (!scan_key(frame.depth, parts))
        return false;
      skip_blanks();
      if (at() != '=')
        return false;
      ++i_;
      skip_blanks();
      depth = frame.depth + parts;
      return true;
    }
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  TomlScan out_;
  std::vector<Frame> open_; // the containers open in the value being scanned (kept for reuse)
};

} // namespace

bool is_toml_integer_literal(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b'))
    return is_digit_run(s.substr(2), s[1] == 'x' ? 16 : s[1] == 'o' ? 8 : 2);
  if (!s.empty() && (s[0] == '+' || s[0] == '-'))
    s.remove_prefix(1);
  if (s.size() > 1 && s[0] == '0')
    return false;
  return is_digit_run(s, 10);
}

bool is_toml_float_literal(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-'))
    s.remove_prefix(1);
  const std::size_t e = s.find_first_of("eE");
  std::string_view mantissa = s.substr(0, e);
  const std::size_t dot = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, dot);
  if (!is_digit_run(whole, 10) || (whole.size() > 1 && whole[0] == '0'))
    return false;
  if (dot != std::string_view::npos && !is_digit_run(mantissa.substr(dot + 1), 10))
    return false;
  if (e == std::string_view::npos)
    return dot != std::string_view::npos;
  std::string_view exponent = s.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
    exponent.remove_prefix(1);
  return is_digit_run(exponent, 10);
}

TomlScan scan_toml(std::string_view text) {
  return Scanner(text).run();
}

} // namespace base::toml
