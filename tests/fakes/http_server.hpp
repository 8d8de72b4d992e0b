// A scripted HTTP server on a loopback port, for the clients under test: each path answers
// with a status, headers and a body set by the test, and every request is logged with its
// raw target, headers and body. Runs on its own thread for the life of the object.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace fakes {

class RefusingPort;

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::multimap<std::string, std::string> headers = {};
  // Held back before answering, for time-out tests.
  std::chrono::milliseconds delay{0};
  // Sent in chunks without a Content-Length, so the client learns the size only by reading.
  bool chunked = false;
  // Chunked answers: held back before each chunk, for time-outs while a body is read.
  std::chrono::milliseconds chunk_delay{0};
  // The whole body's length is announced, but the connection closes after this many bytes.
  std::optional<std::size_t> cut_after = std::nullopt;
  // Chunked answers: the most bytes of one chunk. Kept last, so answers built by position
  // still reach the members above.
  std::size_t chunk_size = 64 * 1024;
};

// One part of a multipart/form-data body.
struct LoggedPart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

struct LoggedRequest {
  std::string method;
  // The path, percent-escapes decoded.
  std::string path;
  std::multimap<std::string, std::string> headers;
  // The request target as sent: path and query, escapes kept.
  std::string target;
  // Empty for a multipart/form-data body, whose parts are in `parts`, in the order sent.
  std::string body;
  std::vector<LoggedPart> parts = {};

  // The first value of a header, any letter case of the name; "" when absent.
  std::string header(const std::string& name) const {
    for (const auto& [key, value] : headers)
      if (same_name(key, name))
        return value;
    return {};
  }
  bool has_header(const std::string& name) const {
    for (const auto& entry : headers)
      if (same_name(entry.first, name))
        return true;
    return false;
  }

private:
  static bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  }
};

class HttpServer {
public:
  // A server set up before it answers has its port held from the start, refusing connections,
  // and answers from start() on: a client never sees it half set up.
  enum class Answering { now, on_start };

  // On a free loopback port, or on `port` when it is not 0; listening() tells whether the port
  // could be had.
  explicit HttpServer(int port = 0, Answering answering = Answering::now);
  ~HttpServer();
  // Starts answering a server made with Answering::on_start, before any stop().
  void start();
  // Stops answering: once it returns no handler runs any more, nor will again, and connecting to
  // the port is refused until the server is destroyed (no other test's server can take it).
  void stop();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  bool listening() const { return port_ != 0; }
  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return origin() + path; }

  // Answers requests of this path (query excluded) from now on. The path is matched as sent,
  // escapes kept, and failing that as decoded.
  void route(const std::string& path, ScriptedAnswer answer);

  // Answers requests of this path with what `handler` makes of each, called outside the
  // server's lock so that it may wait; takes precedence over a fixed answer.
  using Handler = std::function<ScriptedAnswer(const LoggedRequest&)>;
  void route(const std::string& path, Handler handler);

  // Answers requests of every path below `prefix` (as sent, query excluded) that no exact
  // route answers; the longest prefix wins.
  void route_prefix(const std::string& prefix, Handler handler);

  std::vector<LoggedRequest> requests() const;
  void clear_requests();
  // The most requests that were being answered at one time.
  int max_in_flight() const;

private:
  void listen();
  void answer(const httplib::Request& request, httplib::Response& response, std::string body,
              std::vector<LoggedPart> parts);

  // The HTTP library stays out of this header: it is the heaviest header a test would parse,
  // and most tests that use a fake never touch it.
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<RefusingPort> refusing_;
  int port_ = 0;
  bool stopped_ = false;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedAnswer> routes_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, Handler> prefix_handlers_;
  std::vector<LoggedRequest> log_;
  int in_flight_ = 0;
  int max_in_flight_ = 0;
};

} // namespace fakes
