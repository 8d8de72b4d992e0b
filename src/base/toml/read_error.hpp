// The error of every manifest reader: a message, where in the file text it points, and the
// keys it passed through; and its display, with the offending line and a marker.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::toml {

// A byte range [begin, end) of the document text.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const Span&, const Span&) = default;
};

struct ReadError {
  std::string message;
  // Set once, by the innermost reader that knows where the fault is, and never replaced.
  std::optional<Span> location;
  // Outermost key first.
  std::vector<std::string> key_path;

  // Locates the error at `span` unless it already points somewhere.
  ReadError& at(Span span) {
    if (!location)
      location = span;
    return *this;
  }
  // Puts a table key in front of the key path, as the error leaves that entry's value.
  ReadError& under(std::string_view key) {
    key_path.insert(key_path.begin(), std::string(key));
    return *this;
  }

  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// The display of an error against the text it was read from. With a location:
//   TOML parse error at line {}, column {}
//   {gutter}|
//   {line} | {source line}
//   {gutter}|{blanks}{carets}
//   {message}
// Without one: the message, then "in `a.b`" when the key path is not empty. Every line ends
// with a line feed. Lines and columns count from 1; columns and carets count characters.
// A source line longer than `max_line_bytes` is shown as a stretch of at most that many bytes
// around the error, with "…" for each end left out.
std::string render_read_error(const ReadError& error, std::string_view text,
                              std::size_t max_line_bytes = std::string_view::npos);

} // namespace base::toml
