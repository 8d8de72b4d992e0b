// The settings dialog in the real program, through its own pages: opened from the header's user
// menu, its tabs show what the native side holds; the remote-control API's switch stops and
// starts the loopback server, a regenerated token replaces the token file and turns the old
// token away at once, and the Updates tab names the running version.
#include "desktop/remote_api/http_exchange.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/files.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>

namespace settings_ui_test {

using namespace program_ui;

namespace {

std::string switch_state(webview_test::WebDriverSession& session, const std::string& label) {
  return wait_until(session, "document.querySelector('[role=switch][aria-label=" +
                                 Json(label).dump() + "]').getAttribute('aria-checked')");
}

std::string shown_token(webview_test::WebDriverSession& session) {
  return wait_until(session,
                    "document.querySelector('[data-testid=remote-api-token]').textContent");
}

} // namespace

TEST_F(ProgramUi, TheSettingsDialogShowsStoredValuesAndSwitchesTheRemoteApi) {
  fakes::FakeCloud cloud;
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
               R"("bio":"Lighting TD","isCreator":true})");
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  write_credentials(home_.path());
  // Claude Code counts as installed: a new token is written to the MCP sidecar's token file.
  fs::create_directories(home_.path() / ".claude");
  const fs::path builds = home_.path() / "builds";
  fs::create_directories(builds);

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown");
  const auto http = [&](const std::string& path, const std::string& token) {
    remote_api_test::Request request{.path = path,
                                     .host = "127.0.0.1:" + std::to_string(remote_api_port_)};
    if (!token.empty())
      request.extra_headers = "Authorization: Bearer " + token + "\r\n";
    return remote_api_test::exchange(remote_api_port_, remote_api_test::format_request(request));
  };
  ASSERT_EQ(http("/v1/health", "").status, 200) << "the API starts with the program";
  ASSERT_EQ(session->invoke("set_houdini_search_paths", {{"paths", {" " + builds.string() + " "}}}),
            ok(Json::array({builds.string()})));

  ASSERT_EQ(press_pointer(*session, "button[aria-label='User menu']"), "pressed");
  ASSERT_EQ(press_pointer(*session, "[role=menuitem]", "Settings"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Remote Control API")), "shown");
  const std::string listening = "Listening on http://127.0.0.1:" + std::to_string(remote_api_port_);
  ASSERT_EQ(wait_until(*session, page_shows(listening)), "shown");
  // The switches show the native values the start read.
  EXPECT_EQ(switch_state(*session, "Launch on Startup"), "true");
  // The program starts at the user's login, and the card names the file the programs beside it
  // read the token from.
  EXPECT_EQ(wait_until(*session, page_shows("Start Brackenfold Desktop when you log in")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Use dark theme (always on for now)")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("also kept in ~/.brackenfold/remote-api-token")),
            "shown");
  EXPECT_EQ(switch_state(*session, "Register marketplaces with Claude Code"), "false");
  EXPECT_EQ(switch_state(*session, "Register Brackenfold plugin with Claude Code"), "true");
  EXPECT_EQ(switch_state(*session, "Enable remote control API"), "true");
  std::string bullets;
  for (int i = 0; i < 32; ++i)
    bullets += "\u2022";
  EXPECT_EQ(shown_token(*session), bullets) << "the token is masked until revealed";
  const auto config = session->invoke("get_remote_api_config");
  const std::string old_token = config["value"]["token"].get<std::string>();
  ASSERT_EQ(old_token.size(), 64u);
  ASSERT_EQ(press_pointer(*session, "button[aria-label='Reveal token']"), "pressed");
  EXPECT_EQ(wait_until(*session, "document.querySelector('[data-testid=remote-api-token]')"
                                 ".textContent === " +
                                     Json(old_token).dump() + " && 'revealed'"),
            "revealed");

  // Off: the listener goes; on: it is back on the same port.
  ASSERT_EQ(press_pointer(*session, "[role=switch][aria-label='Enable remote control API']"),
            "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Off — no local HTTP server is bound")), "shown");
  EXPECT_TRUE(eventually([&] { return http("/v1/health", "").status == 0; }));
  ASSERT_EQ(press_pointer(*session, "[role=switch][aria-label='Enable remote control API']"),
            "pressed");
  ASSERT_EQ(wait_until(*session, page_shows(listening)), "shown");
  EXPECT_TRUE(eventually([&] { return http("/v1/health", "").status == 200; }));
  EXPECT_EQ(http("/v1/commands", old_token).status, 200);

  // A new token: shown at once, written to the token file, and the old one is refused.
  ASSERT_EQ(press_pointer(*session, "button", "Regenerate token"), "pressed");
  ASSERT_EQ(wait_until(*session, "(() => { const t = document.querySelector("
                                 "'[data-testid=remote-api-token]').textContent;"
                                 " return t.length === 64 && t !== " +
                                     Json(old_token).dump() + " && 'changed'; })()"),
            "changed");
  const std::string new_token = shown_token(*session);
  const fs::path token_file = home_.path() / ".brackenfold/remote-api-token";
  EXPECT_TRUE(eventually(
      [&] { return fs::exists(token_file) && fakes::read_file(token_file) == new_token; }));
  EXPECT_EQ(fs::status(token_file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto refused = http("/v1/commands", old_token);
  EXPECT_EQ(refused.status, 401);
  EXPECT_NE(refused.body.find("bearer token rejected"), std::string::npos);
  EXPECT_NE(refused.body.find("take the current token from ~/.brackenfold/remote-api-token"),
            std::string::npos)
      << refused.body;
  EXPECT_EQ(http("/v1/commands", new_token).status, 200);

  // The other tabs read what is stored.
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Houdini"), "pressed");
  EXPECT_EQ(wait_until(*session, page_shows(builds.string())), "shown");
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Account"), "pressed");
  EXPECT_EQ(wait_until(*session, page_shows("ada@example.com")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Lighting TD")), "shown");
  // The Updates tab names the version the program reports.
  const Json version = session->run(
      "window.__BF_BRIDGE__.invoke('plugin:app|version').then(done, e => done(String(e)))");
  ASSERT_TRUE(version.is_string() && !version.get<std::string>().empty()) << version.dump();
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Updates"), "pressed");
  EXPECT_EQ(wait_until(*session, page_shows("App Updates") + " && " +
                                     page_shows("Current version: " + version.get<std::string>())),
            "shown");
}

} // namespace settings_ui_test
