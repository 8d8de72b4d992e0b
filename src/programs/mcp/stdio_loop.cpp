#include "programs/mcp/stdio_loop.hpp"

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

void serve_lines(std::istream& in, Dispatcher& dispatcher) {
  dispatcher.serve([&in](std::string& line) {
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (line.find_first_not_of(" \t") != std::string::npos)
        return true;
    }
    return false;
  });
}

} // namespace programs::mcp
