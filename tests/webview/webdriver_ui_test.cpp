// WebKitWebDriver drives a program over the GTK host (webview_test_shell) the way UI tests of
// the application will: scripts run in the page, navigation is attempted from outside.
#include "webview/webdriver_client.hpp"

using namespace std::chrono_literals;
using Json = nlohmann::json;
using webview_test::webdriver_request;

using WebDriverUi = webview_test::PrivateDisplayTest;

TEST_F(WebDriverUi, DrivesTheProgramThroughItsPage) {
  const auto driver_program = webview_test::find_program("WebKitWebDriver");
  if (!driver_program)
    GTEST_SKIP() << "WebKitWebDriver is not installed";

  auto driver = webview_test::WebDriver::start(*driver_program);
  ASSERT_TRUE(driver.has_value()) << driver.error();
  auto opened = driver->open(BF_WEBVIEW_TEST_SHELL);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  auto& session = **opened;
  const auto limit = fakes::scaled(10s).count();
  const Json timeouts{{"script", limit}, {"pageLoad", limit}};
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
  const Json short_load{{"pageLoad", fakes::scaled(1500ms).count()}};
  ASSERT_EQ(session.call("POST", "/timeouts", &short_load).status, 200);
  const Json outside{{"url", "data:text/html,<p>outside</p>"}};
  session.call("POST", "/url", &outside);
  const auto current = session.call("GET", "/url");
  EXPECT_EQ(current.body.value("value", Json()), "app://localhost/index.html");
}
