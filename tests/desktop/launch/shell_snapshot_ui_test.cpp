// The main window's first frame in the real program: a start after a signed-in one paints the
// shell as the user left it before the page's scripts have loaded, then the scripts take the
// window over and it answers clicks; a start as another user, or after a sign-out, paints
// nothing of the snapshot.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/test_time.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"
#include "ui_steps.hpp"

#include <fstream>

namespace shell_snapshot_ui_test {

using namespace program_ui;

namespace {

// What the page's painter did at this start: "painted", or why it painted nothing.
std::string snapshot_outcome(webview_test::WebDriverSession& session) {
  const auto outcome = session.run("const p = window.__BF_SNAPSHOT_PAINT__;"
                                   " done(p ? p.outcome : 'no painter');");
  return outcome.is_string() ? outcome.get<std::string>() : outcome.dump();
}

// Waits until the kept snapshot is one taken for `user`: "kept", or what was kept instead.
std::string kept_snapshot_for(webview_test::WebDriverSession& session, const std::string& user) {
  const std::string kept =
      wait_until(session, "(() => { const s = JSON.parse(localStorage.getItem("
                          "'brackenfold-shell-snapshot') || 'null'); return s && s.userId === " +
                              Json(user).dump() + " && 'kept'; })()");
  return kept == "kept" ? kept
                        : session.run("done(localStorage.getItem('brackenfold-shell-snapshot'))")
                              .dump()
                              .substr(0, 200);
}

// The shell is React's: the snapshot's inert picture has given way to the live one.
std::string shell_taken_over(webview_test::WebDriverSession& session) {
  return wait_until(session, "(() => { const r = document.getElementById('root').firstElementChild;"
                             " return r && !r.hasAttribute('inert') &&"
                             " document.querySelector('[role=tab]') && 'live'; })()");
}

void quit(webview_test::WebDriverSession& session) {
  session.run_to_the_end("window.__BF_BRIDGE__.invoke('plugin:process|exit', {code: 0});");
}

class ShellSnapshotUi : public ProgramUi {
protected:
  void SetUp() override {
    ProgramUi::SetUp();
    if (IsSkipped())
      return;
    cloud_.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600));
    cloud_.answer("/v1/user/profile", 200,
                  R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
                  R"("avatarUrl":null,"isCreator":false})");
    cloud_.answer("/v1/user/library", 200, R"({"licenses":[]})");
    cloud_.answer("/v1/organizations", 200, R"({"organizations":[]})");
    env_.set("BF_CLOUD_API_ORIGIN", cloud_.origin());
    write_credentials(home_.path());
  }

  // Leaves the stored sign-in of another user, as signing in as them elsewhere would.
  void sign_in_as_another_user() {
    cloud_.answer("/v1/user/profile", 200,
                  R"({"id":"u-9","email":"bo@example.com","username":"bo","name":"Bo",)"
                  R"("avatarUrl":null,"isCreator":false})");
    std::ofstream(home_.path() / ".brackenfold/credentials.json")
        << R"({"accessToken":"acc-9","refreshToken":"ref-9","expiresAt":4102444800,)"
           R"("tokenType":"Bearer","user":{"id":"u-9","email":"bo@example.com","username":"bo"}})";
  }

  // A signed-in start that leaves its snapshot for the next, and quits.
  void start_and_leave_a_snapshot(const std::string& user) {
    auto session = open();
    ASSERT_TRUE(session);
    ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown");
    ASSERT_EQ(kept_snapshot_for(*session, user), "kept");
    quit(*session);
  }

  fakes::FakeCloud cloud_;
  fakes::FakeProjectService projects_{cloud_};
};

} // namespace

TEST_F(ShellSnapshotUi, ASecondStartPaintsTheLastShellThenTheScriptsTakeItOverAndClicksWork) {
  start_and_leave_a_snapshot("u-7");

  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(snapshot_outcome(*session), "painted");
  ASSERT_EQ(shell_taken_over(*session), "live");
  ASSERT_TRUE(click(*session, "//button[@role='tab' and normalize-space()='Sessions']"));
  EXPECT_EQ(wait_until(*session, "document.getElementById('sessions-panel') && 'sessions'"),
            "sessions");
  EXPECT_EQ(session->run("done(document.querySelectorAll('#root [inert]').length)"), 0);
}

TEST_F(ShellSnapshotUi, AnotherUserOrASignOutPaintsNothingOfIt) {
  start_and_leave_a_snapshot("u-7");

  // Another user's start: nothing of the first user's shell, and their own shell.
  sign_in_as_another_user();
  {
    auto session = open();
    ASSERT_TRUE(session);
    EXPECT_EQ(snapshot_outcome(*session), "user");
    ASSERT_EQ(shell_taken_over(*session), "live");
    EXPECT_EQ(wait_until(*session, "(() => { const b = document.querySelector("
                                   "'button[aria-label=\"User menu\"]');"
                                   " return b && b.textContent.includes('bo') && 'shown'; })()"),
              "shown");
    EXPECT_EQ(kept_snapshot_for(*session, "u-9"), "kept");
    // The user signs out: the snapshot goes with the sign-in.
    ASSERT_EQ(press_pointer(*session, "button[aria-label=\"User menu\"]"), "pressed");
    ASSERT_EQ(click_control(*session, "Log out"), "clicked");
    ASSERT_EQ(wait_until(*session, page_shows("Sign in with Brackenfold")), "shown");
    EXPECT_EQ(session->run("done(localStorage.getItem('brackenfold-shell-snapshot'))"), nullptr);
    quit(*session);
  }

  // Signed in again as the same user, the start after the sign-out paints nothing kept.
  sign_in_as_another_user();
  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(snapshot_outcome(*session), "none");
  ASSERT_EQ(shell_taken_over(*session), "live");
}

} // namespace shell_snapshot_ui_test
