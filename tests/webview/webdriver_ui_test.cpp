// WebKitWebDriver drives a program over the GTK host (webview_test_shell) the way UI tests of
// the application will: scripts run in the page, navigation is attempted from outside.
#include "ui_fixtures.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

struct HttpReply {
  long status = 0;
  Json body;
};

// One WebDriver request; a transport failure gives status 0.
HttpReply request(const std::string& method, const std::string& url, const Json* body = nullptr,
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
    reply.body = Json::parse(received, nullptr, false);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

class Session {
public:
  Session(std::string base, std::string id) : base_(std::move(base)), id_(std::move(id)) {}
  ~Session() { request("DELETE", base_ + "/session/" + id_); }

  // Runs an asynchronous script in the page; `done(value)` ends it.
  Json run(const std::string& script) {
    const Json body{{"script", "const done = arguments[arguments.length - 1];\n" + script},
                    {"args", Json::array()}};
    const auto reply = request("POST", url("/execute/async"), &body);
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    return reply.body.value("value", Json());
  }

  HttpReply call(const std::string& method, const std::string& path, const Json* body = nullptr) {
    return request(method, url(path), body);
  }

private:
  std::string url(const std::string& path) const { return base_ + "/session/" + id_ + path; }
  std::string base_;
  std::string id_;
};

} // namespace

TEST(WebDriverUi, DrivesTheProgramThroughItsPage) {
  const auto xvfb_program = webview_test::find_program("Xvfb");
  const auto driver_program = webview_test::find_program("WebKitWebDriver");
  if (!xvfb_program || !driver_program)
    GTEST_SKIP() << "Xvfb or WebKitWebDriver is not installed";
  auto xvfb = webview_test::Xvfb::start(*xvfb_program, 15s);
  ASSERT_TRUE(xvfb.has_value()) << xvfb.error();
  webview_test::use_display(xvfb->display());

  const int port = webview_test::free_port();
  ASSERT_GT(port, 0);
  auto driver =
      webview_test::BackgroundProcess::start(*driver_program, {"--port=" + std::to_string(port)});
  ASSERT_TRUE(driver.has_value()) << driver.error();
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (request("GET", base + "/status", nullptr, 2).status != 200) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "WebKitWebDriver did not come up";
    std::this_thread::sleep_for(50ms);
  }

  const Json capabilities{{"capabilities",
                           {{"alwaysMatch",
                             {{"webkitgtk:browserOptions",
                               {{"binary", BF_WEBVIEW_TEST_SHELL}, {"args", Json::array()}}}}}}}};
  const auto created = request("POST", base + "/session", &capabilities);
  ASSERT_EQ(created.status, 200) << created.body.dump();
  Session session(base, created.body["value"]["sessionId"].get<std::string>());
  const Json timeouts{{"script", 10000}, {"pageLoad", 10000}};
  ASSERT_EQ(session.call("POST", "/timeouts", &timeouts).status, 200);

  // The page's own wait for its bridge: the script runs once the page has it.
  EXPECT_EQ(session.run("const wait = () => window.__BF_BRIDGE__ ? done("
                        "window.__BF_BRIDGE__.metadata.currentWindow.label) : setTimeout(wait, 10);"
                        "wait();"),
            "main");
  EXPECT_EQ(session.run("window.__BF_BRIDGE__.invoke('echo', {zebra: 1, apple: 'two'})"
                        ".then(v => done(JSON.stringify(v)), e => done('failed: ' + e));"),
            R"({"zebra":1,"apple":"two"})");
  EXPECT_EQ(session.run("window.__BF_BRIDGE__.invoke('echo', () => 1)"
                        ".then(v => done('answered'), e => done(String(e)));"),
            "invalid arguments for echo");
  EXPECT_EQ(session.run("window.__BF_BRIDGE__.invoke('plugin:app|version', {})"
                        ".then(() => done('allowed'), e => done(e));"),
            "Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(session.run("window.__BF_BRIDGE__.listen('ping', e => done(JSON.stringify(e.payload)))"
                        ".then(() => window.__BF_BRIDGE__.invoke('listening', {}));"),
            R"({"n":1})");
  // Two deliveries that reach a one-time listener before its subscription is answered: the
  // handler runs once.
  EXPECT_EQ(session.run("const b = window.__BF_BRIDGE__; let calls = 0;"
                        "const next = b.transformCallback(() => {}) + 1;"
                        "const done_once = b.once('late', () => { calls++; });"
                        "const e = 'E' + JSON.stringify({event: 'late', listeners: [[next, 1]],"
                        " payload: null});"
                        "b.receive(e); b.receive(e);"
                        "done_once.then(() => done(calls), err => done('failed: ' + err));"),
            1);
  const Json csp = session.run("fetch('/index.html').then(r => "
                               "done(r.headers.get('Content-Security-Policy')));");
  ASSERT_TRUE(csp.is_string());
  EXPECT_TRUE(csp.get<std::string>().starts_with("default-src 'self'; script-src 'self' 'sha256-"))
      << csp;

  // A page that would load at once if the navigation were let through; refused, the driver
  // waits for a load that never comes, so its wait is kept short.
  const Json short_load{{"pageLoad", 1500}};
  ASSERT_EQ(session.call("POST", "/timeouts", &short_load).status, 200);
  const Json outside{{"url", "data:text/html,<p>outside</p>"}};
  session.call("POST", "/url", &outside);
  const auto current = session.call("GET", "/url");
  EXPECT_EQ(current.body.value("value", Json()), "app://localhost/index.html");
}
