#include "programs/mcp/stdio_loop.hpp"

#include "platform/fs/file.hpp"
#include "programs/mcp/json_rpc.hpp"

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>

namespace programs::mcp {

LineWriter line_writer(std::FILE* out) {
  auto lock = std::make_shared<std::mutex>();
  return [out, lock](std::string line) {
    line += '\n';
    std::scoped_lock guard(*lock);
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
  };
}

ByteSource standard_input() {
  return [](std::span<char> buffer) {
    constexpr int kStandardInput = 0;
    return platform::fs::read_some(kStandardInput, buffer.data(), buffer.size());
  };
}

std::expected<void, std::error_code> serve_lines(LineReader& lines, Dispatcher& dispatcher) {
  const std::string too_long = fmt::format(
      "Invalid Request: the line is longer than {} bytes, the most this server reads of one "
      "message (Brackenfold takes no request over 4 MiB); it was skipped",
      lines.max_line());
  std::error_code failure;
  dispatcher.serve([&](std::string& line) {
    for (;;) {
      auto got = lines.next(line);
      if (!got) {
        failure = got.error();
        return false;
      }
      if (*got == LineReader::Got::Ended)
        return false;
      if (*got == LineReader::Got::TooLong) {
        // Its id is somewhere in what was skipped: the answer goes to none.
        dispatcher.refuse_line(kInvalidRequest, too_long);
        continue;
      }
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (line.find_first_not_of(" \t") != std::string::npos)
        return true;
    }
  });
  if (failure)
    return std::unexpected(failure);
  return {};
}

} // namespace programs::mcp
