// The client's messages cut from its byte stream one line at a time, each line held up to a
// bound: a line without end (a runaway writer, a file of zeros) costs the server no more memory
// than the bound while the rest of it is skipped to its line end, and the lines after it are
// read as before.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace programs::mcp {

// The most of one line that is read. Brackenfold takes no request body over 4 MiB, so no longer
// message could be served; the rest is room for the message around a tool's arguments and for
// text the client escapes more than the request will (a "\u00e9" sent on as two bytes).
inline constexpr std::size_t kMaxLineBytes = 8 * 1024 * 1024;

// The next bytes of the stream into `buffer`: how many came, 0 once it has ended.
using ByteSource = std::function<std::expected<std::size_t, std::error_code>(std::span<char>)>;

class LineReader {
public:
  enum class Got {
    // A line, without its line end; the last one may have had none.
    Line,
    // A line longer than the bound, skipped to its end: `line` is empty.
    TooLong,
    // The stream has ended.
    Ended,
  };

  explicit LineReader(ByteSource source, std::size_t max_line = kMaxLineBytes);

  // The next line into `line`. An error is the source's: a failed read, never the end.
  std::expected<Got, std::error_code> next(std::string& line);

  std::size_t max_line() const { return max_line_; }

private:
  ByteSource source_;
  std::size_t max_line_;
  std::vector<char> buffer_;
  // What of `buffer_` is read and not yet handed out.
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

} // namespace programs::mcp
