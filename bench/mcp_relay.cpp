// The peer of the MCP server in mcp_bench: the least a separate stdio process must do to relay a
// call to the remote-control API. It reads a line from standard input, POSTs it as the body of
// /v1/invoke over one kept-alive loopback connection, and writes the answer's body as a line.
// No JSON is read or written, no thread is handed anything, no HTTP library is in the way.
//   mcp_relay PORT TOKEN
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "mcp_relay: %s\n", what);
  std::exit(1);
}

void write_all(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0)
      fail("write");
    sent += static_cast<std::size_t>(n);
  }
}

// Buffered reads from one descriptor: a line, or a given count of bytes.
class Reader {
public:
  explicit Reader(int fd) : fd_(fd) {}
  bool line(std::string& out) {
    for (;;) {
      if (const auto end = buffer_.find('\n', start_); end != std::string::npos) {
        out.assign(buffer_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      if (!fill())
        return false;
    }
  }
  std::string take(std::size_t count) {
    while (buffer_.size() - start_ < count)
      if (!fill())
        fail("the connection closed");
    std::string out = buffer_.substr(start_, count);
    start_ += count;
    return out;
  }

private:
  bool fill() {
    buffer_.erase(0, start_);
    start_ = 0;
    char chunk[16384];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0)
      return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    fail("usage: mcp_relay PORT TOKEN");
  const int port = std::atoi(argv[1]);
  const std::string head = "POST /v1/invoke HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nAuthorization: Bearer " + argv[2] +
                           "\r\nContent-Type: application/json\r\nContent-Length: ";
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    fail("connect");
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  Reader in(0);
  Reader api(socket);
  std::string line;
  std::string header;
  while (in.line(line)) {
    write_all(socket, head + std::to_string(line.size()) + "\r\n\r\n" + line);
    std::size_t length = 0;
    for (;;) {
      if (!api.line(header))
        fail("the connection closed");
      if (header == "\r")
        break;
      if (header.size() > 15 && ::strncasecmp(header.c_str(), "content-length:", 15) == 0)
        length = std::strtoul(header.c_str() + 15, nullptr, 10);
    }
    write_all(1, api.take(length) + "\n");
  }
  return 0;
}
