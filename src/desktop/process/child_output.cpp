#include "desktop/process/child_output.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/process/process.hpp"
#include "platform/fs/file.hpp"
#include "platform/os_error.hpp"

#include <array>
#include <fmt/core.h>
#include <string_view>

namespace desktop::process {

namespace {

constexpr std::size_t kReadBufferBytes = 8192;

// The length where a kept line stops growing, at a character boundary at most this long.
std::size_t cut_length(std::string_view line) {
  if (line.size() <= kMaxKeptLineBytes)
    return line.size();
  std::size_t end = kMaxKeptLineBytes;
  // Back to the start of the character that would be split, if one is.
  std::size_t start = end;
  while (start > 0 && end - start < 3 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
    --start;
  return (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80 ? end : start;
}

// Collects one line from the pieces read, keeping at most kMaxKeptLineBytes of it so that a
// child writing without line feeds cannot make the reader hold all of it.
class LineBuffer {
public:
  void append(std::string_view piece) {
    if (cut_)
      return;
    text_.append(piece);
    if (text_.size() > kMaxKeptLineBytes) {
      text_.resize(cut_length(text_));
      cut_ = true;
    }
  }
  bool empty() const { return text_.empty() && !cut_; }
  // The line as logged: a cut one ends with the marker. A carriage return before the line
  // feed is not part of it.
  std::string take(bool at_line_feed) {
    if (!cut_ && at_line_feed && text_.ends_with('\r'))
      text_.pop_back();
    if (cut_)
      text_ += fmt::format(" [line cut at {} bytes]", text_.size());
    std::string line = std::move(text_);
    text_.clear();
    cut_ = false;
    return line;
  }

private:
  std::string text_;
  bool cut_ = false;
};

class OutputLogger {
public:
  OutputLogger(const std::string& label, bool error_stream)
      : label_(label), error_stream_(error_stream) {}

  // False when the line is not valid UTF-8.
  bool line(std::string_view text) {
    if (!base::text::is_valid_utf8(text))
      return false;
    if (logged_ >= kMaxLoggedOutputLines) {
      ++suppressed_;
      return true;
    }
    if (error_stream_)
      base::log::warn(kProcessLogTarget, "[{}] {}", label_, text);
    else
      base::log::debug(kProcessLogTarget, "[{}] {}", label_, text);
    if (++logged_ == kMaxLoggedOutputLines)
      base::log::info(kProcessLogTarget,
                      "[{}] output exceeded {} lines; further lines will be dropped from the log",
                      label_, kMaxLoggedOutputLines);
    return true;
  }

  void read_failed(std::string_view error) {
    base::log::warn(kProcessLogTarget, "[{}] failed to read script output: {}", label_, error);
  }

  void finish() {
    if (suppressed_ != 0)
      base::log::info(kProcessLogTarget, "[{}] suppressed {} additional output line(s)", label_,
                      suppressed_);
  }

private:
  const std::string& label_;
  bool error_stream_;
  std::size_t logged_ = 0;
  std::size_t suppressed_ = 0;
};

// Reads and discards the rest, so that a child still writing is never met by a closed pipe.
void drain(int fd, std::array<char, kReadBufferBytes>& buffer) {
  for (;;) {
    const auto n = platform::fs::read_some(fd, buffer.data(), buffer.size());
    if (!n || *n == 0)
      return;
  }
}

} // namespace

void log_child_output(std::string label, platform::UniqueFd pipe, bool error_stream) {
  OutputLogger logger(label, error_stream);
  std::array<char, kReadBufferBytes> buffer;
  LineBuffer line;
  for (;;) {
    const auto read = platform::fs::read_some(pipe.get(), buffer.data(), buffer.size());
    if (!read) {
      logger.read_failed(platform::os_error_text(read.error()));
      break;
    }
    const std::size_t n = *read;
    if (n == 0) {
      // A last line without a line feed still counts, carriage return and all.
      if (!line.empty() && !logger.line(line.take(false)))
        logger.read_failed("stream did not contain valid UTF-8");
      break;
    }
    std::string_view chunk(buffer.data(), n);
    bool valid = true;
    while (valid && !chunk.empty()) {
      std::size_t feed = chunk.find('\n');
      if (feed == std::string_view::npos) {
        line.append(chunk);
        break;
      }
      line.append(chunk.substr(0, feed));
      chunk.remove_prefix(feed + 1);
      valid = logger.line(line.take(true));
    }
    if (!valid) {
      logger.read_failed("stream did not contain valid UTF-8");
      drain(pipe.get(), buffer);
      break;
    }
  }
  logger.finish();
}

} // namespace desktop::process
