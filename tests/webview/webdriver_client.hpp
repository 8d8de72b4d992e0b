// A small WebDriver client for the UI tests: WebKitWebDriver started on a free port, a session
// that starts a program over the GTK host, scripts run in its page and element lookups.
#pragma once

#include "webview/ui_fixtures.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace webview_test {

struct HttpReply {
  long status = 0;
  nlohmann::json body;
};

// One WebDriver request; a transport failure gives status 0.
inline HttpReply webdriver_request(const std::string& method, const std::string& url,
                                   const nlohmann::json* body = nullptr,
                                   long timeout_seconds = 30) {
  CURL* curl = curl_easy_init();
  std::string received;
  const std::string payload = body != nullptr ? body->dump() : "";
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds);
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
  ~WebDriverSession() { webdriver_request("DELETE", base_ + "/session/" + id_); }
  WebDriverSession(const WebDriverSession&) = delete;
  WebDriverSession& operator=(const WebDriverSession&) = delete;

  // Runs an asynchronous script in the current window's page; `done(value)` ends it.
  nlohmann::json run(const std::string& script) {
    const nlohmann::json body{
        {"script", "const done = arguments[arguments.length - 1];\n" + script},
        {"args", nlohmann::json::array()}};
    const auto reply = webdriver_request("POST", url("/execute/async"), &body);
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    return reply.body.value("value", nlohmann::json());
  }

  HttpReply call(const std::string& method, const std::string& path,
                 const nlohmann::json* body = nullptr) {
    return webdriver_request(method, url(path), body);
  }

private:
  std::string url(const std::string& path) const { return base_ + "/session/" + id_ + path; }
  std::string base_;
  std::string id_;
};

// WebKitWebDriver on a free loopback port, up and answering.
class WebDriver {
public:
  static std::expected<WebDriver, std::string> start(const std::string& driver_program) {
    const int port = free_port();
    if (port <= 0)
      return std::unexpected(std::string("no free port"));
    auto process = BackgroundProcess::start(driver_program, {"--port=" + std::to_string(port)});
    if (!process)
      return std::unexpected(process.error());
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (webdriver_request("GET", base + "/status", nullptr, 2).status != 200) {
      if (std::chrono::steady_clock::now() > deadline)
        return std::unexpected(std::string("WebKitWebDriver did not come up"));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WebDriver(std::move(*process), base);
  }

  // A session over `program`; nothing when the driver refuses it.
  std::optional<std::string> new_session(const std::string& program, HttpReply* reply = nullptr) {
    const nlohmann::json capabilities{
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions",
             {{"binary", program}, {"args", nlohmann::json::array()}}}}}}}};
    auto created = webdriver_request("POST", base_ + "/session", &capabilities, 60);
    if (reply != nullptr)
      *reply = created;
    if (created.status != 200)
      return std::nullopt;
    return created.body["value"]["sessionId"].get<std::string>();
  }

  const std::string& base() const { return base_; }

private:
  WebDriver(BackgroundProcess process, std::string base)
      : process_(std::move(process)), base_(std::move(base)) {}
  BackgroundProcess process_;
  std::string base_;
};

} // namespace webview_test
