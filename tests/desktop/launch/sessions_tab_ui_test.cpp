// The Sessions tab in the real program: a Houdini started by hand connects over the session
// socket and appears; the user renames it, runs Python in it through its bridge, stops it,
// and recovers the autosave it left.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/test_time.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>

namespace sessions_tab_ui_test {

using namespace program_ui;

namespace {

// Sets a React text field's value as typing would, then sends `key` to it.
std::string type_into(webview_test::WebDriverSession& session, const std::string& selector,
                      const std::string& text, const std::string& key) {
  return wait_until(
      session, "(() => { const field = document.querySelector(" + Json(selector).dump() +
                   "); if (!field) return; const proto = Object.getPrototypeOf(field);"
                   " Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, " +
                   Json(text).dump() +
                   "); field.dispatchEvent(new Event('input', { bubbles: true }));"
                   " field.dispatchEvent(new KeyboardEvent('keydown', { key: " +
                   Json(key).dump() + ", ctrlKey: true, bubbles: true })); return 'typed'; })()");
}

std::string click_labelled(webview_test::WebDriverSession& session, const std::string& label) {
  return wait_until(session, "(() => { const b = document.querySelector('button[aria-label=" +
                                 Json(label).dump() +
                                 "]'); if (b) { b.click(); return 'clicked'; } })()");
}

} // namespace

TEST_F(ProgramUi, TheSessionsTabFollowsAConnectedHoudiniFromPythonToRecovery) {
  fakes::FakeCloud cloud;
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.guard("/v1/user/profile", "acc-2",
              R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
              R"("avatarUrl":null,"isCreator":false})");
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path app_home = home_.path() / ".brackenfold";
  fs::create_directories(app_home);
  std::ofstream(app_home / "credentials.json")
      << R"({"accessToken":"acc-1","refreshToken":"ref-1","expiresAt":4102444800,)"
      << R"("tokenType":"Bearer","user":{"id":"u-7","email":"ada@example.com","username":"ada.l"}})";
  const fs::path houdini_temp = home_.path() / "houdini-temp";
  fs::create_directories(houdini_temp);
  std::ofstream(houdini_temp / "shot_010_autosave.hipnc") << "autosaved scene";
  env_.set("HOUDINI_TEMP_DIR", houdini_temp.string());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, "(() => { const t = [...document.querySelectorAll('[role=tab]')]"
                                 ".find(t => t.textContent.trim() === 'Sessions');"
                                 " if (t) { t.click(); return 'clicked'; } })()"),
            "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("No active Houdini sessions")), "shown");

  // A Houdini started by hand connects from its shelf.
  fakes::FakeHoudiniInstall install(home_.path() / "hfs20.5.123");
  const fs::path socket = app_home / "brackenfold-daemon.sock";
  ASSERT_TRUE(eventually([&] { return fs::exists(socket); }));
  platform::SpawnOptions houdini;
  houdini.program = install.houdini();
  houdini.extra_env = {{"BF_SESSION_ENDPOINT", socket.string()},
                       {"FAKE_HOUDINI_SESSION", "connect"},
                       {"FAKE_HOUDINI_HIP", "/shots/shot_010.hipnc"},
                       {"FAKE_HOUDINI_DIR", home_.path().string()}};
  houdini.out = platform::Stdio::null();
  auto fake = platform::spawn(houdini);
  ASSERT_TRUE(fake.has_value());
  EXPECT_EQ(wait_until(*session, page_shows("Unknown project (shot_010)")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Connected")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("1 session")), "shown");

  // Renamed in place: trimmed, and cut to 120 characters by the native side.
  ASSERT_EQ(click_button(*session, "Unknown project (shot_010)"), "clicked");
  const std::string long_name(130, 'n');
  ASSERT_EQ(
      type_into(*session, "input[aria-label='Session name']", "   " + long_name + "   ", "Enter"),
      "typed");
  EXPECT_EQ(wait_until(*session, page_shows(std::string(120, 'n'))), "shown");
  EXPECT_EQ(session->run("done(document.body.innerText.includes(" +
                         Json(std::string(121, 'n')).dump() + "))"),
            false);
  EXPECT_EQ(wait_until(*session, page_shows("Unknown project")), "shown")
      << "the project line under a custom name";
  ASSERT_EQ(click_button(*session, std::string(120, 'n')), "clicked");
  ASSERT_EQ(type_into(*session, "input[aria-label='Session name']", "  Hero pass  ", "Enter"),
            "typed");
  EXPECT_EQ(wait_until(*session, page_shows("Hero pass")), "shown");

  // Python in the session's Houdini.
  ASSERT_EQ(click_labelled(*session, "Python console"), "clicked");
  ASSERT_EQ(type_into(*session, "textarea[aria-label='Python code']", "print(1+1)", "Shift"),
            "typed");
  ASSERT_EQ(click_button(*session, "Run"), "clicked");
  EXPECT_EQ(wait_until(*session, "(() => { const out = document.querySelector("
                                 "'pre[aria-label=\"Python output\"]');"
                                 " return out && out.textContent === '2' && 'shown'; })()"),
            "shown");

  // Stopped after the confirmation; it ends, and its autosave is recovered.
  ASSERT_EQ(click_labelled(*session, "Stop Houdini"), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Stop this Houdini session?")), "shown");
  ASSERT_EQ(click_button(*session, "Stop"), "clicked");
  // A stop the user asked for reads as such, though no wait thread of this run follows the
  // process; the ended row is shown for a few seconds only, so its recovery is clicked at once.
  EXPECT_EQ(wait_until(*session, page_shows("Stopped")), "shown");
  // Ended, it has lost the marks of a running Houdini at once.
  EXPECT_EQ(session->run("done([document.body.innerText.includes('Connected'),"
                         " document.querySelector('[data-testid=session-heartbeat]')"
                         ".textContent])"),
            Json::array({false, "heartbeat \u2014"}));
  ASSERT_EQ(click_labelled(*session, "Recover autosave"), "clicked");
  auto ended = fake->wait_for(fakes::scaled(10s));
  ASSERT_TRUE(ended && *ended) << "the Houdini process ended";
  EXPECT_EQ(wait_until(*session, page_shows("Autosave recovered to a new file")), "shown");
  // A few seconds after its end the stopped session leaves the list.
  EXPECT_EQ(wait_until(*session, page_shows("No active Houdini sessions")), "shown");
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(houdini_temp))
    copies.push_back(entry.path().filename().string());
  ASSERT_EQ(copies.size(), 2u);
  const auto copy = std::find_if(copies.begin(), copies.end(), [](const std::string& name) {
    return name.rfind("shot_010_autosave-recovered-", 0) == 0;
  });
  ASSERT_NE(copy, copies.end());
  std::ifstream in(houdini_temp / *copy);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "autosaved scene");
}

} // namespace sessions_tab_ui_test
