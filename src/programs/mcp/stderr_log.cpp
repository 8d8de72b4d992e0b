#include "programs/mcp/stderr_log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace programs::mcp {

void log_line(std::string_view text) {
  static std::mutex lock;
  std::string line = "brackenfold-desktop-mcp: ";
  line += text;
  line += '\n';
  std::scoped_lock guard(lock);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

} // namespace programs::mcp
