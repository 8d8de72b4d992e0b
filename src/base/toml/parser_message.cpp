#include "base/toml/parser_message.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace base::toml {
namespace {

// The key of the key-value pair whose value starts at `value_at`, as the text writes it (quoted
// parts and dots included), or none when the text before the value is not `key =`.
std::optional<std::string_view> key_written_before(std::string_view text, std::size_t value_at) {
  std::size_t i = std::min(value_at, text.size());
  const auto skip_blanks = [&] {
    while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'))
      --i;
  };
  skip_blanks();
  if (i == 0 || text[i - 1] != '=')
    return std::nullopt;
  --i;
  skip_blanks();
  const std::size_t end = i;
  while (i > 0) {
    const char c = text[i - 1];
    if (c == '"' || c == '\'') {
      // Back to the quote that opens this part; in a basic string a quote after an odd run
      // of backslashes is part of the key.
      std::size_t open = i - 1;
      for (;;) {
        if (open == 0)
          return std::nullopt;
        open = text.rfind(c, open - 1);
        if (open == std::string_view::npos)
          return std::nullopt;
        std::size_t slashes = 0;
        while (c == '"' && open > slashes && text[open - 1 - slashes] == '\\')
          ++slashes;
        if (slashes % 2 == 0)
          break;
      }
      i = open;
      continue;
    }
    if (c == '\n' || c == '\r' || c == '{' || c == ',')
      break;
    --i;
  }
  while (i < end && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  if (i == end)
    return std::nullopt;
  return text.substr(i, end - i);
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The key of the table header whose '[' is at `open`, as the text writes it (quoted parts, dots
// and inner blanks included, the blanks around it left out); none when no header opens there.
std::optional<std::string_view> header_key_at(std::string_view text, std::size_t open) {
  if (open >= text.size() || text[open] != '[')
    return std::nullopt;
  std::size_t i = open + 1;
  if (i < text.size() && text[i] == '[')
    ++i;
  const std::size_t begin = i;
  for (; i < text.size() && text[i] != ']'; ++i) {
    const char c = text[i];
    if (c == '\n')
      return std::nullopt;
    if (c == '"' || c == '\'') {
      // To the quote that closes this part; a basic string's backslash escapes the next byte.
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\n')
          return std::nullopt;
        if (c == '"' && text[i] == '\\')
          ++i;
      }
      if (i >= text.size())
        return std::nullopt;
    }
  }
  if (i >= text.size())
    return std::nullopt;
  std::size_t from = begin;
  std::size_t to = i;
  while (from < to && is_blank(text[from]))
    ++from;
  while (to > from && is_blank(text[to - 1]))
    --to;
  return text.substr(from, to - from);
}

// The header of the line that ends before `at`, or of the line `at` stands in when the parser
// stopped inside it.
std::optional<std::string_view> header_before(std::string_view text, std::size_t at) {
  if (at == 0)
    return std::nullopt;
  std::size_t end = at;
  if (text[at - 1] == '\n')
    --end;
  const std::size_t newline = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
  std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
  while (start < end && is_blank(text[start]))
    ++start;
  return header_key_at(text, start);
}

std::string without_blanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!is_blank(c))
      out += c;
  return out;
}

// Whether every byte of `part` occurs in `whole` in the same order.
bool is_subsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos)
      return false;
    ++at;
  }
  return true;
}

// The header a table-header error is about. The parser reports a redefined table at its '[',
// and a header whose parent cannot take it (a value, an inline table) where it stopped: after
// the header's line, or inside it. When both readings find a header, the parser's garbled words
// choose: they hold every byte of the header's key, in order, and some more.
std::optional<std::string_view> failed_header(std::string_view message, std::string_view named,
                                              std::string_view text, std::size_t at) {
  const auto here = header_key_at(text, at);
  const auto before = header_before(text, at);
  if (message.starts_with("cannot insert '"))
    return before;
  if (!message.contains("' as ") || !here || !before)
    return here ? here : before;
  const std::string words = without_blanks(named);
  const std::string at_here = without_blanks(*here);
  const std::string at_before = without_blanks(*before);
  if ((at_here == words) != (at_before == words))
    return at_here == words ? here : before;
  const bool fits_here = is_subsequence(at_here, words);
  const bool fits_before = is_subsequence(at_before, words);
  if (fits_here != fits_before)
    return fits_here ? here : before;
  return at_before.size() > at_here.size() ? before : here;
}

// The message with its first quoted part (up to the last quote) replaced by `key`.
std::string with_key(std::string_view message, std::size_t after, std::string_view key) {
  const std::size_t open = message.find('\'', after);
  const std::size_t close = message.rfind('\'');
  if (open == std::string_view::npos || close == open)
    return std::string(message);
  return fmt::format("{}'{}'{}", message.substr(0, open), key, message.substr(close + 1));
}

} // namespace

std::string parse_error_message(std::string_view description, std::string_view text,
                                std::size_t at) {
  constexpr std::string_view kRedefinedKey =
      "Error while parsing key-value pair: cannot redefine existing ";
  constexpr std::string_view kHeader = "Error while parsing table header: ";
  at = std::min(at, text.size());
  if (description.starts_with(kRedefinedKey)) {
    const auto key = key_written_before(text, at);
    return key ? with_key(description, kRedefinedKey.size(), *key) : std::string(description);
  }
  if (description.starts_with(kHeader)) {
    const std::string_view message = description.substr(kHeader.size());
    if (!message.starts_with("cannot redefine existing ") &&
        !message.starts_with("cannot insert '"))
      return std::string(description);
    const std::size_t open = message.find('\'');
    const std::size_t close = message.rfind('\'');
    if (open == std::string_view::npos || close == open)
      return std::string(description);
    const auto header =
        failed_header(message, message.substr(open + 1, close - open - 1), text, at);
    return header ? with_key(description, kHeader.size(), *header) : std::string(description);
  }
  return std::string(description);
}

} // namespace base::toml
