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

} // namespace

std::string render_read_error(const ReadError& error, std::string_view text) {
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
  const std::size_t marked_end = std::min(end, start + line.size());
  const std::size_t carets = std::max<std::size_t>(
      1, marked_end > begin ? count_chars(text.substr(begin, marked_end - begin)) : 0);

  const std::string number = std::to_string(line_number);
  const std::string gutter(number.size() + 1, ' ');
  return fmt::format("TOML parse error at line {}, column {}\n{}|\n{} | {}\n{}|{}{}\n{}\n",
                     line_number, column, gutter, number, line, gutter, std::string(column, ' '),
                     std::string(carets, '^'), error.message);
}

} // namespace base::toml
