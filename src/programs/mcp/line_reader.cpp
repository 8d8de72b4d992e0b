#include "programs/mcp/line_reader.hpp"

#include <cstring>

namespace programs::mcp {
namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

} // namespace

LineReader::LineReader(ByteSource source, std::size_t max_line)
    : source_(std::move(source)), max_line_(max_line), buffer_(kReadBytes) {}

std::expected<LineReader::Got, std::error_code> LineReader::next(std::string& line) {
  line.clear();
  bool any = false;
  bool too_long = false;
  for (;;) {
    if (begin_ == end_) {
      if (ended_)
        return !any ? Got::Ended : too_long ? Got::TooLong : Got::Line;
      auto read = source_(buffer_);
      if (!read)
        return std::unexpected(read.error());
      begin_ = 0;
      end_ = *read;
      ended_ = *read == 0;
      continue;
    }
    any = true;
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const auto* found = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t length =
        found != nullptr ? static_cast<std::size_t>(found - start) : available;
    if (!too_long) {
      if (line.size() + length <= max_line_) {
        line.append(start, length);
      } else {
        // What was held of it goes back at once: the rest is only counted past.
        too_long = true;
        std::string().swap(line);
      }
    }
    begin_ += found != nullptr ? length + 1 : length;
    if (found != nullptr)
      return too_long ? Got::TooLong : Got::Line;
  }
}

} // namespace programs::mcp
