// The real program `brackenfold` under Xvfb, driven through WebKitWebDriver: its main window
// runs the embedded front-end through the real bridge and policy.
#include "webview/webdriver_client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

// Waits in the page until `condition` (a JavaScript expression) holds; gives its value or the
// text "timeout".
std::string wait_until(webview_test::WebDriverSession& session, const std::string& condition) {
  const auto value =
      session.run("const t0 = Date.now(); const poll = () => { const v = (" + condition +
                  "); if (v) done(String(v)); else if (Date.now() - t0 > 15000) "
                  "done('timeout'); else setTimeout(poll, 50); }; poll();");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

class ProgramUi : public ::testing::Test {
protected:
  void SetUp() override {
    const auto xvfb_program = webview_test::find_program("Xvfb");
    const auto driver_program = webview_test::find_program("WebKitWebDriver");
    if (!xvfb_program || !driver_program)
      GTEST_SKIP() << "Xvfb or WebKitWebDriver is not installed";
    auto xvfb = webview_test::Xvfb::start(*xvfb_program, 15s);
    ASSERT_TRUE(xvfb.has_value()) << xvfb.error();
    xvfb_.emplace(std::move(*xvfb));
    webview_test::use_display(xvfb_->display());

    // The program keeps its state under a home of its own.
    home_ = std::filesystem::path(BF_TEST_BINARY_DIR) / "homes" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);

    auto driver = webview_test::WebDriver::start(*driver_program);
    ASSERT_TRUE(driver.has_value()) << driver.error();
    driver_.emplace(std::move(*driver));
    auto session = driver_->open(BF_PROGRAM);
    ASSERT_TRUE(session.has_value()) << session.error();
    session_ = std::move(*session);
  }

  std::optional<webview_test::Xvfb> xvfb_;
  std::optional<webview_test::WebDriver> driver_;
  std::unique_ptr<webview_test::WebDriverSession> session_;
  std::filesystem::path home_;
};

} // namespace

TEST_F(ProgramUi, MainWindowOpensOnTheSignInScreen) {
  auto& session = *session_;
  // The bundle ran under the program's policy: React rendered into the root element.
  EXPECT_EQ(wait_until(session, "document.body.innerText.includes('Sign in with Brackenfold') "
                                "&& 'shown'"),
            "shown");
  EXPECT_EQ(session.run("done(document.documentElement.classList.contains('dark'))"), true);
  EXPECT_EQ(session.run("done(document.title)"), "Brackenfold");
}
