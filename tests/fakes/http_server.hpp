// A scripted HTTP server on a loopback port, for the clients under test: each path answers
// with a status, headers and a body set by the test, and every request is logged with its
// raw target, headers and body. Runs on its own thread for the life of the object.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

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
  // On a free loopback port, or on `port` when it is not 0; listening() tells whether the port
  // could be had.
  explicit HttpServer(int port = 0) {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response, request.body, {});
    };
    // Bodies are read here, so that the parts of a form are kept in the order they came.
    const auto reading = [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& content) {
      std::string body;
      std::vector<LoggedPart> parts;
      if (request.is_multipart_form_data()) {
        content(
            [&](const httplib::MultipartFormData& part) {
              parts.push_back({part.name, part.filename, part.content_type, {}});
              return true;
            },
            [&](const char* data, std::size_t size) {
              parts.back().content.append(data, size);
              return true;
            });
      } else {
        content([&](const char* data, std::size_t size) {
          body.append(data, size);
          return true;
        });
      }
      answer(request, response, std::move(body), std::move(parts));
    };
    server_.Get(".*", handler);
    server_.Post(".*", reading);
    server_.Put(".*", reading);
    server_.Patch(".*", reading);
    server_.Delete(".*", handler);
    if (port == 0)
      port_ = server_.bind_to_any_port("127.0.0.1");
    else if (server_.bind_to_port("127.0.0.1", port))
      port_ = port;
    if (port_ <= 0) {
      port_ = 0;
      return;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stopping a server that has not started listening would not stop it.
    while (!server_.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HttpServer() { stop(); }
  // Stops answering: once it returns no handler runs any more, nor will again.
  void stop() {
    server_.stop();
    if (thread_.joinable())
      thread_.join();
  }
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  bool listening() const { return port_ != 0; }
  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return origin() + path; }

  // Answers requests of this path (query excluded) from now on. The path is matched as sent,
  // escapes kept, and failing that as decoded.
  void route(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(answer);
  }

  // Answers requests of this path with what `handler` makes of each, called outside the
  // server's lock so that it may wait; takes precedence over a fixed answer.
  using Handler = std::function<ScriptedAnswer(const LoggedRequest&)>;
  void route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
  }

  // Answers requests of every path below `prefix` (as sent, query excluded) that no exact
  // route answers; the longest prefix wins.
  void route_prefix(const std::string& prefix, Handler handler) {
    std::lock_guard lock(mutex_);
    prefix_handlers_[prefix] = std::move(handler);
  }

  std::vector<LoggedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void clear_requests() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }
  // The most requests that were being answered at one time.
  int max_in_flight() const {
    std::lock_guard lock(mutex_);
    return max_in_flight_;
  }

private:
  void answer(const httplib::Request& request, httplib::Response& response, std::string body,
              std::vector<LoggedPart> parts) {
    ScriptedAnswer scripted;
    bool found = false;
    Handler handler;
    LoggedRequest logged{request.method, request.path,    {},
                         request.target, std::move(body), std::move(parts)};
    for (const auto& [name, value] : request.headers)
      logged.headers.emplace(name, value);
    {
      std::lock_guard lock(mutex_);
      log_.push_back(logged);
      const std::string raw_path = request.target.substr(0, request.target.find('?'));
      if (auto h = handlers_.find(raw_path); h != handlers_.end()) {
        handler = h->second;
      } else if (auto h = handlers_.find(request.path); h != handlers_.end()) {
        handler = h->second;
      }
      auto it = routes_.find(raw_path);
      if (it == routes_.end())
        it = routes_.find(request.path);
      if (it != routes_.end()) {
        scripted = it->second;
        found = true;
      }
      if (!handler && !found) {
        std::size_t longest = 0;
        for (const auto& [prefix, h] : prefix_handlers_) {
          if (raw_path.starts_with(prefix) && prefix.size() >= longest) {
            handler = h;
            longest = prefix.size();
          }
        }
      }
    }
    if (handler) {
      scripted = handler(logged);
      found = true;
    }
    if (!found) {
      response.status = 404;
      return;
    }
    if (scripted.delay.count() > 0) {
      {
        std::lock_guard lock(mutex_);
        max_in_flight_ = std::max(max_in_flight_, ++in_flight_);
      }
      std::this_thread::sleep_for(scripted.delay);
      std::lock_guard lock(mutex_);
      --in_flight_;
    }
    response.status = scripted.status;
    for (const auto& [name, value] : scripted.headers)
      response.set_header(name, value);
    if (scripted.status == 204 || scripted.status == 304)
      return;
    if (scripted.cut_after) {
      // The size is taken before the body moves into the provider.
      const std::size_t size = scripted.body.size();
      response.set_content_provider(size, scripted.content_type,
                                    [body = std::move(scripted.body), cut = *scripted.cut_after](
                                        std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset >= cut)
                                        return false; // drops the connection
                                      sink.write(body.data() + offset,
                                                 std::min(cut, body.size()) - offset);
                                      return true;
                                    });
      return;
    }
    if (scripted.chunked) {
      response.set_chunked_content_provider(
          scripted.content_type, [body = std::move(scripted.body), delay = scripted.chunk_delay,
                                  size = scripted.chunk_size, offset = std::size_t{0}](
                                     std::size_t, httplib::DataSink& sink) mutable {
            if (delay.count() > 0)
              std::this_thread::sleep_for(delay);
            if (offset >= body.size()) {
              sink.done();
              return true;
            }
            const std::size_t piece = std::min<std::size_t>(size, body.size() - offset);
            sink.write(body.data() + offset, piece);
            offset += piece;
            return true;
          });
      return;
    }
    response.set_content(scripted.body, scripted.content_type);
  }

  httplib::Server server_;
  int port_ = 0;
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
