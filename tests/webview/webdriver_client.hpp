// A small WebDriver client for UI tests: WebKitWebDriver started on a free port, sessions
// that start a program over the GTK host, and scripts run in its page.
#pragma once

#include "fakes/free_port.hpp"
#include "fakes/test_time.hpp"
#include "webview/ui_fixtures.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace webview_test {

struct HttpReply {
  long status = 0;
  nlohmann::json body;
};

// One WebDriver request given `limit` (scaled) to be answered; a transport failure gives
// status 0.
inline HttpReply webdriver_request(const std::string& method, const std::string& url,
                                   const nlohmann::json* body = nullptr,
                                   std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  CURL* curl = curl_easy_init();
  std::string received;
  const std::string payload = body != nullptr ? body->dump() : "";
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(fakes::scaled(limit).count()));
  if (body != nullptr)
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) -> size_t {
        static_cast<std::string*>(out)->append(data, size * n);
        return size * n;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  HttpReply reply;
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = nlohmann::json::parse(received, nullptr, false);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

class WebDriverSession {
public:
  WebDriverSession(std::string base, std::string id) : base_(std::move(base)), id_(std::move(id)) {}
  ~WebDriverSession() {
    if (before_end_)
      before_end_();
    webdriver_request("DELETE", base_ + "/session/" + id_);
  }
  WebDriverSession(const WebDriverSession&) = delete;
  WebDriverSession& operator=(const WebDriverSession&) = delete;

  // Runs an asynchronous script in the page; `done(value)` ends it.
  nlohmann::json run(const std::string& script) {
    const auto reply = send_script(script);
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    return reply.body.value("value", nlohmann::json());
  }

  // Runs a script that may end the program itself, so no answer is expected.
  void run_to_the_end(const std::string& script) { send_script(script); }

  // Calls a command through the page's bridge; {"ok": bool, "value": ...}.
  nlohmann::json invoke(const std::string& command, const nlohmann::json& args = {}) {
    return run("window.__BF_BRIDGE__.invoke(" + nlohmann::json(command).dump() + ", " +
               (args.is_null() ? std::string("{}") : args.dump()) +
               ").then(v => done({ok: true, value: v === undefined ? null : v}),"
               " e => done({ok: false, value: e}));");
  }

  // The handles of the program's windows, and the one scripts run in.
  std::vector<std::string> window_handles() {
    const auto reply = call("GET", "/window/handles");
    std::vector<std::string> handles;
    for (const auto& handle : reply.body.value("value", nlohmann::json::array()))
      handles.push_back(handle.get<std::string>());
    return handles;
  }
  std::string current_window() { return call("GET", "/window").body.value("value", std::string()); }
  // Makes the window `handle` the one scripts run in.
  bool switch_to_window(const std::string& handle) {
    const nlohmann::json body{{"handle", handle}};
    return call("POST", "/window", &body).status == 200;
  }

  HttpReply call(const std::string& method, const std::string& path,
                 const nlohmann::json* body = nullptr) {
    return webdriver_request(method, url(path), body);
  }

  // Runs `step` when the session ends, before the driver is told: the driver kills the program
  // it started, so only a program already ended its own way runs its exit (and, in a
  // sanitizer build, the leak check that comes with it).
  void before_end(std::function<void()> step) { before_end_ = std::move(step); }

private:
  HttpReply send_script(const std::string& script) {
    const nlohmann::json body{
        {"script", "const done = arguments[arguments.length - 1];\n" + script},
        {"args", nlohmann::json::array()}};
    return webdriver_request("POST", url("/execute/async"), &body);
  }
  std::string url(const std::string& path) const { return base_ + "/session/" + id_ + path; }
  std::string base_;
  std::string id_;
  std::function<void()> before_end_;
};

// WebKitWebDriver on a free loopback port, for the life of the object. Its output, and that of
// the programs it starts, is discarded or appended to `output`.
class WebDriver {
public:
  static std::expected<WebDriver, std::string>
  start(const std::string& program, const std::filesystem::path& output = "/dev/null") {
    const int port = fakes::free_loopback_port();
    if (port <= 0)
      return std::unexpected(std::string("no free port"));
    auto process = BackgroundProcess::start(program, {"--port=" + std::to_string(port)}, output);
    if (!process)
      return std::unexpected(process.error());
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const bool up = fakes::eventually(
        [&] {
          return webdriver_request("GET", base + "/status", nullptr, std::chrono::seconds(2))
                     .status == 200;
        },
        std::chrono::seconds(15), std::chrono::milliseconds(50));
    if (!up)
      return std::unexpected(std::string("WebKitWebDriver did not come up"));
    return WebDriver(std::move(*process), base);
  }

  // A session over `binary` started with `args`; the page's bridge is ready when it returns.
  std::expected<std::unique_ptr<WebDriverSession>, std::string>
  open(const std::string& binary, const std::vector<std::string>& args = {}) {
    const nlohmann::json capabilities{
        {"capabilities",
         {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", args}}}}}}}};
    const auto created =
        webdriver_request("POST", base_ + "/session", &capabilities, std::chrono::seconds(60));
    if (created.status != 200)
      return std::unexpected("no session: " + created.body.dump());
    auto session = std::make_unique<WebDriverSession>(
        base_, created.body["value"]["sessionId"].get<std::string>());
    // Longer than a page step's own wait (see page_steps.hpp), so that a step that gives up
    // reports what the page showed.
    const auto limit = fakes::scaled(std::chrono::seconds(20)).count();
    const nlohmann::json timeouts{{"script", limit}, {"pageLoad", limit}};
    session->call("POST", "/timeouts", &timeouts);
    const auto ready = session->run(
        "const wait = () => window.__BF_BRIDGE__ ? done(true) : setTimeout(wait, 10); wait();");
    if (ready != true)
      return std::unexpected(std::string("the page's bridge did not come up"));
    return session;
  }

  const std::string& base() const { return base_; }

  // Ends the driver while a request to it may still be pending on another thread, which then
  // fails at once instead of waiting out its time limit.
  void stop() const { process_.ask_to_end(); }

private:
  WebDriver(BackgroundProcess process, std::string base)
      : process_(std::move(process)), base_(std::move(base)) {}
  BackgroundProcess process_;
  std::string base_;
};

} // namespace webview_test
