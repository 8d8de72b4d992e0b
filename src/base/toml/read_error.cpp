#include "base/toml/read_error.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace base::toml {
namespace {

// Characters of UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t count_chars(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string join_keys(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& key : keys) {
    if (!out.empty())
      out += '.';
    out += key;
  }
  return out;
}

bool continues_char(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte range [from, to) of a line of more than `max_bytes` that is shown: its start when
// the error lies there, else a stretch with the error near its middle; both ends on character
// boundaries.
std::pair<std::size_t, std::size_t> shown_range(std::string_view line, std::size_t at,
                                                std::size_t max_bytes) {
  std::size_t from = at < max_bytes ? 0 : at - max_bytes / 2;
  while (from > 0 && continues_char(line[from]))
    --from;
  std::size_t to = std::min(line.size(), from + max_bytes);
  while (to > from && to < line.size() && continues_char(line[to]))
    --to;
  return {from, to};
}

} // namespace

std::string render_read_error(const ReadError& error, std::string_view text,
                              std::size_t max_line_bytes) {
  if (!error.location) {
    std::string out = error.message + "\n";
    if (!error.key_path.empty())
      out += fmt::format("in `{}`\n", join_keys(error.key_path));
    return out;
  }
  const std::size_t begin = std::min(error.location->begin, text.size());
  const std::size_t end = std::clamp(error.location->end, begin, text.size());

  const std::size_t line_start = text.rfind('\n', begin == 0 ? std::string_view::npos : begin - 1);
  const std::size_t start =
      (begin == 0 || line_start == std::string_view::npos) ? 0 : line_start + 1;
  std::size_t line_end = text.find('\n', begin);
  if (line_end == std::string_view::npos)
    line_end = text.size();
  const std::size_t line_number =
      1 + static_cast<std::size_t>(
              std::count(text.begin(), text.begin() + static_cast<long>(start), '\n'));
  const std::size_t column = 1 + count_chars(text.substr(start, begin - start));

  std::string_view line = text.substr(start, line_end - start);
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  std::size_t marked_end = std::min(end, start + line.size());
  // A line too long to echo whole is cut to a stretch around the error, "…" standing for what
  // is left out; the column stays the line's own.
  std::string shown(line);
  std::size_t blanks = column;
  if (line.size() > max_line_bytes) {
    const auto [from, to] = shown_range(line, begin - start, max_line_bytes);
    shown = std::string(from > 0 ? "…" : "") + std::string(line.substr(from, to - from)) +
            std::string(to < line.size() ? "…" : "");
    blanks = 1 + (from > 0 ? 1 : 0) + count_chars(line.substr(from, begin - start - from));
    marked_end = std::min(marked_end, start + to);
  }
  const std::size_t carets = std::max<std::size_t>(
      1, marked_end > begin ? count_chars(text.substr(begin, marked_end - begin)) : 0);

  const std::string number = std::to_string(line_number);
  const std::string gutter(number.size() + 1, ' ');
  return fmt::format("TOML parse error at line {}, column {}\n{}|\n{} | {}\n{}|{}{}\n{}\n",
                     line_number, column, gutter, number, shown, gutter, std::string(blanks, ' '),
                     std::string(carets, '^'), error.message);
}

} // namespace base::toml
