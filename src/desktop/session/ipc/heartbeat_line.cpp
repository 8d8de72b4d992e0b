#include "desktop/session/ipc/heartbeat_line.hpp"

#include <cstddef>

namespace desktop::session {
namespace {

// More digits than this may not fit a 64-bit integer, whose text the writer would change.
constexpr std::size_t kMaxIdDigits = 18;

class HeartbeatScanner {
public:
  explicit HeartbeatScanner(std::string_view text) : text_(text) {}

  std::optional<HeartbeatLine> scan() {
    HeartbeatLine line{"null", {}, {}};
    bool seen_jsonrpc = false, seen_id = false, seen_method = false, seen_params = false;
    if (!take('{'))
      return std::nullopt;
    do {
      std::string_view key;
      if (!plain_string(key) || !take(':'))
        return std::nullopt;
      bool read = false;
      if (key == "jsonrpc" && !seen_jsonrpc) {
        std::string_view unread;
        read = seen_jsonrpc = plain_string(unread);
      } else if (key == "id" && !seen_id) {
        read = seen_id = id(line.id);
      } else if (key == "method" && !seen_method) {
        std::string_view method;
        read = seen_method = plain_string(method) && method == "sessions.heartbeat";
      } else if (key == "params" && !seen_params) {
        read = seen_params = params(line);
      }
      // Another member, one given twice, or a value of another form.
      if (!read)
        return std::nullopt;
    } while (take(','));
    if (!take('}') || !seen_method || !seen_params)
      return std::nullopt;
    skip_space();
    if (pos_ != text_.size())
      return std::nullopt;
    return line;
  }

private:
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n'))
      ++pos_;
  }

  // The next character after white space is `c`, and is taken.
  bool take(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool peek_is(char c) {
    skip_space();
    return pos_ < text_.size() && text_[pos_] == c;
  }

  // A string of printable ASCII without escapes; `out` is its content.
  bool plain_string(std::string_view& out) {
    if (!take('"'))
      return false;
    const std::size_t start = pos_;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        out = text_.substr(start, pos_ - start);
        ++pos_;
        return true;
      }
      if (c < 0x20 || c > 0x7e || c == '\\')
        return false;
      ++pos_;
    }
    return false;
  }

  // An id whose text reads and writes back as itself: null, a plain string, or an integer
  // without fraction or exponent that fits 64 bits ("-0" is written back as "-0.0").
  bool id(std::string_view& out) {
    skip_space();
    const std::size_t start = pos_;
    if (peek_is('"')) {
      std::string_view content;
      if (!plain_string(content))
        return false;
      out = text_.substr(start, pos_ - start);
      return true;
    }
    if (text_.substr(pos_, 4) == "null") {
      pos_ += 4;
      out = text_.substr(start, 4);
      return !is_word_char();
    }
    const bool negative = pos_ < text_.size() && text_[pos_] == '-';
    if (negative)
      ++pos_;
    const std::size_t digits_start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
      ++pos_;
    const std::size_t digits = pos_ - digits_start;
    if (digits == 0 || digits > kMaxIdDigits || is_word_char())
      return false;
    if (text_[digits_start] == '0' && (digits > 1 || negative))
      return false;
    out = text_.substr(start, pos_ - start);
    return true;
  }

  // A character that would continue a number or literal just read.
  bool is_word_char() const {
    if (pos_ >= text_.size())
      return false;
    const char c = text_[pos_];
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '+';
  }

  // {"sessionId": "...", "token": "..."}, in either order, nothing else.
  bool params(HeartbeatLine& line) {
    bool seen_session = false, seen_token = false;
    if (!take('{'))
      return false;
    do {
      std::string_view key;
      if (!plain_string(key) || !take(':'))
        return false;
      bool read = false;
      if (key == "sessionId" && !seen_session)
        read = seen_session = plain_string(line.session_id);
      else if (key == "token" && !seen_token)
        read = seen_token = plain_string(line.token);
      if (!read)
        return false;
    } while (take(','));
    return take('}') && seen_session && seen_token;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

} // namespace

std::optional<HeartbeatLine> scan_heartbeat_line(std::string_view line) {
  return HeartbeatScanner(line).scan();
}

} // namespace desktop::session
