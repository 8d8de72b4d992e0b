// The cloud service on a loopback port: each path answers as the test scripts it (a fixed
// answer, answers in turn, or a function of the request), with the sign-in and renewal
// endpoints ready to script, and every request logged with its headers and body.
#pragma once

#include "fakes/http_server.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fakes {

class FakeCloud {
public:
  // On a free loopback port, or on `port` when it is not 0; with Answering::on_start, refusing
  // connections until start().
  explicit FakeCloud(int port = 0, HttpServer::Answering answering = HttpServer::Answering::now)
      : server_(port, answering) {}
  void start() { server_.start(); }

  // False when the port asked for could not be had.
  bool listening() const { return server_.listening(); }
  int port() const { return server_.port(); }
  // The origin a client is pointed at: scheme, host and port.
  std::string origin() const { return server_.origin(); }
  // Stops answering, for a service whose handlers hold an object about to go.
  void stop() { server_.stop(); }

  static ScriptedAnswer json(int status, std::string body,
                             std::multimap<std::string, std::string> headers = {}) {
    return ScriptedAnswer{status, std::move(body), "application/json", std::move(headers)};
  }

  void answer(const std::string& path, ScriptedAnswer answer) {
    server_.route(path, std::move(answer));
  }
  void answer(const std::string& path, int status, std::string body) {
    server_.route(path, json(status, std::move(body)));
  }
  // The answers in turn; once they are used up the last one repeats.
  void answer_in_turn(const std::string& path, std::vector<ScriptedAnswer> answers) {
    auto state = std::make_shared<Turns>();
    state->answers = std::move(answers);
    server_.route(path, [state](const LoggedRequest&) {
      std::lock_guard lock(state->mutex);
      const std::size_t index = std::min(state->next++, state->answers.size() - 1);
      return state->answers[index];
    });
  }
  void answer_with(const std::string& path, HttpServer::Handler handler) {
    server_.route(path, std::move(handler));
  }
  // Every path below `prefix` that no exact route answers.
  void route_prefix(const std::string& prefix, HttpServer::Handler handler) {
    server_.route_prefix(prefix, std::move(handler));
  }

  // /v1/user/... guarded by a bearer token: 200 with `body` for `token`, 401 for any other.
  void guard(const std::string& path, const std::string& token, std::string body) {
    answer_with(path, [token, body = std::move(body)](const LoggedRequest& request) {
      if (request.header("authorization") == "Bearer " + token)
        return json(200, body);
      return json(401, R"({"error":{"code":"UNAUTHORIZED","message":"expired"}})");
    });
  }

  // A token answer of the sign-in exchange or a renewal, with a user when `user` is given.
  static std::string token_body(const std::string& access, const std::string& refresh,
                                long expires_in = 3600, const std::string& user = "") {
    std::string body = R"({"access_token":")" + access + R"(","refresh_token":")" + refresh +
                       R"(","expires_in":)" + std::to_string(expires_in) +
                       R"(,"token_type":"Bearer")";
    if (!user.empty())
      body += R"(,"user":)" + user;
    return body + "}";
  }

  std::vector<LoggedRequest> requests() const { return server_.requests(); }
  // The requests of one path (query excluded).
  std::vector<LoggedRequest> requests_to(const std::string& path) const {
    std::vector<LoggedRequest> out;
    for (auto& request : server_.requests())
      if (request.path == path)
        out.push_back(std::move(request));
    return out;
  }
  void clear_requests() { server_.clear_requests(); }

private:
  struct Turns {
    std::mutex mutex;
    std::vector<ScriptedAnswer> answers;
    std::size_t next = 0;
  };

  HttpServer server_;
};

} // namespace fakes
