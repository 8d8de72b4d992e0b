// Feeds each input to the MCP server as a client's standard input: the stdio loop splits it
// into lines (a line past the bound answered with an error) and the dispatcher answers each,
// tool calls included (against a port where nothing listens, so that they end at once). Whatever
// comes in, every line written out is one JSON-RPC answer of bounded size, and the server winds up.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "programs/mcp/dispatcher.hpp"
#include "programs/mcp/stdio_loop.hpp"

namespace {

void check(bool ok, const char* what, const std::string& line = {}) {
  if (!ok) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n%.300s\n", what, line.c_str());
    std::abort();
  }
}

// A loopback port that was free a moment ago: a tool call there finds nothing listening.
std::uint16_t closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint16_t port = closed_port();
  static programs::mcp::ToolBridge tools(
      programs::remote_client::TokenSources{.token = std::string("fuzz-token")}, port);

  std::mutex lock;
  std::vector<std::string> written;
  {
    programs::mcp::Dispatcher dispatcher(tools, {"brackenfold-desktop-mcp", "0"},
                                         [&](std::string line) {
                                           std::scoped_lock guard(lock);
                                           written.push_back(std::move(line));
                                         });
    // Handed over a few bytes at a time, so that lines and the line bound straddle reads; the
    // bound is small here, so that inputs cross it.
    std::string_view left(reinterpret_cast<const char*>(data), size);
    programs::mcp::LineReader lines(
        [&left](std::span<char> buffer) -> std::expected<std::size_t, std::error_code> {
          const std::size_t given = std::min({left.size(), buffer.size(), std::size_t{7}});
          std::copy_n(left.data(), given, buffer.data());
          left.remove_prefix(given);
          return given;
        },
        /*max_line=*/512);
    check(programs::mcp::serve_lines(lines, dispatcher).has_value(), "a string reads whole");
  }
  for (const std::string& line : written) {
    check(line.find('\n') == std::string::npos, "an answer is one line", line);
    // Echoes are cut short; a tool's result here is a short sentence.
    check(line.size() < 2000, "an answer is short", line);
    const auto answer = nlohmann::json::parse(line, nullptr, false);
    check(answer.is_object(), "an answer is a JSON object", line);
    check(answer.value("jsonrpc", "") == "2.0", "an answer says jsonrpc 2.0", line);
    check(answer.contains("result") != answer.contains("error"), "a result or an error", line);
    const auto& id = answer["id"];
    check(id.is_null() || id.is_string() || id.is_number_integer(), "the id is usable", line);
  }
  return 0;
}
