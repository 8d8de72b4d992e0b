// Raw HTTP/1.1 over a loopback socket, so that a test controls every header byte it sends
// (Host, Origin, Authorization) and sees the answer as the server wrote it.
#pragma once

#include "fakes/test_time.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace remote_api_test {

struct HttpAnswer {
  int status = 0; // 0 when nothing came back
  std::string headers;
  std::string body;
};

inline HttpAnswer parse_answer(const std::string& raw) {
  HttpAnswer answer;
  const auto space = raw.find(' ');
  if (space == std::string::npos)
    return answer;
  answer.status = std::stoi(raw.substr(space + 1, 3));
  const auto end = raw.find("\r\n\r\n");
  answer.headers = raw.substr(0, end);
  if (end != std::string::npos)
    answer.body = raw.substr(end + 4);
  return answer;
}

// Sends `request` as it is and reads until the server closes the connection; a server that
// does not answer within a minute fails the exchange (status 0) instead of hanging the test.
// Some commands run a program (a headless Houdini run), which a loaded machine can take well
// over ten seconds to do.
inline HttpAnswer exchange(std::uint16_t port, std::string_view request) {
  namespace asio = boost::asio;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  std::string raw;
  bool connected = false;
  socket.async_connect(
      {asio::ip::make_address_v4("127.0.0.1"), port}, [&](boost::system::error_code ec) {
        if (ec)
          return;
        connected = true;
        asio::async_write(socket, asio::buffer(request),
                          [&](boost::system::error_code written, std::size_t) {
                            if (written)
                              return;
                            asio::async_read(socket, asio::dynamic_buffer(raw),
                                             [](boost::system::error_code, std::size_t) {});
                          });
      });
  io.run_for(fakes::scaled(std::chrono::seconds(60)));
  if (!connected || !io.stopped())
    return {};
  return parse_answer(raw);
}

struct Request {
  std::string method = "GET";
  std::string path = "/v1/health";
  std::string host = "127.0.0.1:18925";
  std::string extra_headers{}; // each line ending in \r\n
  std::string body{};
  std::string content_type = "application/json";
};

inline std::string format_request(const Request& request) {
  std::string text = request.method + " " + request.path + " HTTP/1.1\r\n";
  if (!request.host.empty())
    text += "Host: " + request.host + "\r\n";
  text += request.extra_headers;
  if (request.method == "POST") {
    if (!request.content_type.empty())
      text += "Content-Type: " + request.content_type + "\r\n";
    text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  }
  text += "Connection: close\r\n\r\n";
  return text + request.body;
}

} // namespace remote_api_test
