// The front-end's main flows in the real program, through its own pages: the browser sign-in
// against the fake cloud service, ended by the deep link of a later start; "Open logs", which
// shows the log's tail in the logs window and shows it again after a close from its frame; and
// a crop, from the main window's request through the cropper window back to the main window.
#include "base/crypto/base64.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/files.hpp"
#include "fakes/http_server.hpp"
#include "fakes/test_time.hpp"
#include "frame_close.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"
#include "window_watch.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace frontend_flows_ui_test {

using namespace program_ui;

namespace {

bool logs_window_visible(webview_test::WebDriverSession& session) {
  return session.invoke("plugin:window|is_visible", {{"label", "logs"}}) == ok(true);
}

// The handle of the window whose page shows `text`, once one does; the current window stays the
// current one.
std::optional<std::string> window_showing(webview_test::WebDriverSession& session,
                                          const std::string& text) {
  const std::string current = session.current_window();
  std::optional<std::string> found;
  const auto until = std::chrono::steady_clock::now() + fakes::scaled(15s);
  while (!found && std::chrono::steady_clock::now() < until) {
    for (const auto& handle : session.window_handles()) {
      if (handle != current && session.switch_to_window(handle) &&
          session.run("done(!!document.body && document.body.innerText.includes(" +
                      Json(text).dump() + "))") == true) {
        found = handle;
        break;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  session.switch_to_window(current);
  return found;
}

bool cropper_visible(webview_test::WebDriverSession& session) {
  return session.invoke("plugin:window|is_visible", {{"label", "cropper"}}) == ok(true);
}

// A small PNG picture, 40 by 8 pixels.
constexpr std::string_view kPng =
    "iVBORw0KGgoAAAANSUhEUgAAACgAAAAICAIAAAAEMCoMAAAAGElEQVR42mM4Y2w8IIhh1OJ"
    "Ri0ctphYCABd0fpDnZUw4AAAAAElFTkSuQmCC";

} // namespace

TEST_F(ProgramUi, SignInThroughTheBrowserEndsWithTheDeepLinkAndShowsTheUser) {
  fakes::FakeCloud cloud;
  cloud.answer("/v1/auth/login/initiate", 200,
               R"({"authUrl":"https://sign.example/authorize?flow=1","state":"st-1"})");
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/token", 200, fakes::FakeCloud::token_body("acc-1", "ref-1", 3600, user));
  cloud.guard("/v1/user/profile", "acc-1",
              R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
              R"("avatarUrl":null,"isCreator":false})");
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, page_shows("Sign in with Brackenfold")), "shown");
  EXPECT_TRUE(cloud.requests_to("/v1/auth/refresh").empty()) << "no stored sign-in to renew";
  ASSERT_EQ(click_button(*session, "Sign in with Brackenfold"), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Complete sign-in in your browser")), "shown");

  // The sign-in address goes to the user's browser; the browser's flow ends in our link.
  const std::vector<std::string> opened{"xdg-open", "https://sign.example/authorize?flow=1"};
  ASSERT_TRUE(eventually([&] {
    const auto calls = tools_->calls();
    return std::find(calls.begin(), calls.end(), opened) != calls.end();
  }));
  EXPECT_EQ(run_program({"brackenfold://callback?code=c-42&state=st-1"}), 0);

  EXPECT_EQ(wait_until(*session, "(() => { const b = document.querySelector("
                                 "'button[aria-label=\"User menu\"]');"
                                 " return b && b.textContent.includes('ada.l') && 'shown'; })()"),
            "shown");
  const auto exchanges = cloud.requests_to("/v1/auth/token");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_NE(exchanges[0].body.find("c-42"), std::string::npos) << exchanges[0].body;
  EXPECT_FALSE(cloud.requests_to("/v1/user/profile").empty());
  EXPECT_EQ(wait_until(*session, page_shows("Projects")), "shown");
}

TEST_F(ProgramUi, ASignedInStartShowsNoErrorAndChecksForUpdates) {
  fakes::FakeCloud cloud;
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("a2", "r2", 3600));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u1","email":"ada@example.com","username":"ada","name":"Ada",)"
               R"("avatarUrl":null,"isCreator":false})");
  cloud.answer("/v1/user/library", 200, R"({"licenses":[]})");
  cloud.answer("/v1/organizations", 200, R"({"organizations":[]})");
  // The account's project list, empty: the start pulls it.
  fakes::FakeProjectService projects(cloud);
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  fakes::HttpServer updates;
  updates.route("/update/0.49.3", {204, ""});
  env_.set("BF_UPDATE_ENDPOINT", updates.url("/update/{{current_version}}"));
  const fs::path app_home = home_.path() / ".brackenfold";
  fs::create_directories(app_home);
  std::ofstream(app_home / "credentials.json")
      << R"({"accessToken":"a1","refreshToken":"r1","expiresAt":1700003600,"tokenType":"Bearer",)"
         R"("user":{"id":"u1","email":"ada@example.com","username":"ada","avatarUrl":null}})";

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown");
  // The start-up check, 5 s after the sign-in is restored.
  ASSERT_TRUE(eventually([&] { return !updates.requests().empty(); }));
  EXPECT_EQ(wait_until(*session, "(() => { const s = JSON.parse(localStorage.getItem("
                                 "'brackenfold-update') || '{}'); return s.state && "
                                 "s.state.lastChecked && 'checked'; })()"),
            "checked");
  EXPECT_EQ(session->run("done(!!document.querySelector('[data-testid=status-toast]'))"), false)
      << "no notification";
  // Every command the start calls is served, and none fails.
  const std::string log = fakes::read_file(home_.path() / ".brackenfold/logs/brackenfold.log");
  for (const std::string_view served :
       {"get_claude_code_detected", "get_autostart", "get_minimize_to_tray",
        "get_claude_plugins_discovery", "get_claude_mcp_plugin", "get_remote_session_compat",
        "update_self_supported", "team_project_draft_list", "user_get_profile"})
    EXPECT_EQ(log.find("Command " + std::string(served) + " not found"), std::string::npos)
        << served;
  EXPECT_EQ(log.find("Failed to sync platform settings"), std::string::npos);
  EXPECT_EQ(log.find("Update check failed"), std::string::npos);
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.find("][ERROR]"), std::string::npos) << line;
}

TEST_F(ProgramUi, OpenLogsShowsTheLogTailAndOpensAgainAfterAFrameClose) {
  fakes::FakeCloud cloud;
  cloud.answer("/v1/auth/login/initiate", 400, R"({"error":{"message":"bad sign-in request"}})");
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(click_button(*session, "Sign in with Brackenfold"), "clicked");
  // The failure is a notification with "Open logs", and a line of the application log.
  ASSERT_EQ(wait_until(*session, page_shows("Sign in failed")), "shown");
  EXPECT_FALSE(logs_window_visible(*session));
  // From the moment it is mapped the window shows its page's dark background, never white.
  WindowWatch watch("Logs");
  ASSERT_EQ(click_button(*session, "Open logs"), "clicked");
  ASSERT_TRUE(eventually([&] { return logs_window_visible(*session); }));

  const auto logs = window_showing(*session, "Save error report");
  ASSERT_TRUE(logs.has_value()) << "the logs window's page";
  const auto looks = watch.stop();
  ASSERT_FALSE(looks.empty()) << "the logs window was never seen mapped";
  for (const auto& look : looks)
    EXPECT_LT(look.white, 0.5) << "the logs window showed white";
  const std::string main = session->current_window();
  ASSERT_TRUE(session->switch_to_window(*logs));
  EXPECT_EQ(wait_until(*session, page_shows("~/.brackenfold/logs/brackenfold.log")), "shown");
  EXPECT_EQ(wait_until(*session, "(() => { const pre = document.querySelector('pre');"
                                 " return pre && pre.textContent.includes('Sign in failed: ')"
                                 " && 'shown'; })()"),
            "shown")
      << "the front-end's report, read back from the log file";

  // A close from the window's frame only hides it: "Open logs" shows it again.
  ASSERT_TRUE(session->switch_to_window(main));
  ASSERT_TRUE(close_from_frame("Logs"));
  ASSERT_TRUE(eventually([&] { return !logs_window_visible(*session); }));
  ASSERT_EQ(click_button(*session, "Open logs"), "clicked");
  ASSERT_TRUE(eventually([&] { return logs_window_visible(*session); }));
  ASSERT_TRUE(session->switch_to_window(*logs));
  EXPECT_EQ(wait_until(*session, page_shows("Sign in failed: ")), "shown");

  // Its own "Close" button hides it too.
  ASSERT_EQ(click_button(*session, "Close"), "clicked");
  ASSERT_TRUE(session->switch_to_window(main));
  EXPECT_TRUE(eventually([&] { return !logs_window_visible(*session); }));
}

TEST_F(ProgramUi, ACropRequestShowsTheCropperWithTheImageAndItsResultReachesTheMainWindow) {
  fakes::FakeCloud cloud;
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path picture = home_.path() / "banner.png";
  const auto png = base::crypto::base64_decode(kPng);
  ASSERT_TRUE(png.has_value());
  std::ofstream(picture, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, page_shows("Sign in with Brackenfold")), "shown");
  const std::string main = session->current_window();
  // The main window's side of a crop: the result subscription first, then the open.
  ASSERT_EQ(session->run("window.__crops = []; window.__BF_BRIDGE__.listen("
                         "'cropper-result-event', e => window.__crops.push(e.payload))"
                         ".then(() => done('listening'), e => done(String(e)));"),
            "listening");
  const auto open_crop = [&](const std::string& id) {
    return session->invoke("cropper_open", {{"requestId", id},
                                            {"filePath", picture.string()},
                                            {"fileName", "banner.png"},
                                            {"aspect", 5}});
  };
  // Right after start-up: the cropper's page may still be loading. From the moment it is
  // mapped the window shows its page's dark background, never white.
  WindowWatch watch("Crop banner");
  ASSERT_EQ(open_crop("crop-1"), ok(nullptr));
  ASSERT_TRUE(eventually([&] { return cropper_visible(*session); }));

  const auto cropper = window_showing(*session, "Save banner");
  ASSERT_TRUE(cropper.has_value()) << "the cropper window's page";
  const auto looks = watch.stop();
  ASSERT_FALSE(looks.empty()) << "the cropper window was never seen mapped";
  for (const auto& look : looks)
    EXPECT_LT(look.white, 0.5) << "the cropper window showed white";
  ASSERT_TRUE(session->switch_to_window(*cropper));
  EXPECT_EQ(wait_until(*session, "(() => { const img = document.querySelector('img');"
                                 " return img && img.complete && img.naturalWidth === 40 &&"
                                 " img.src.startsWith('data:image/png;base64,iVBOR') && 'shown';"
                                 " })()"),
            "shown")
      << "the picture, read as a data URL";
  const auto refused = session->invoke("read_image_as_data_url", {{"filePath", "/etc/a.png"}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["value"]["message"], "Image path not authorized for reading")
      << "only what the main window sent";
  ASSERT_EQ(click_button(*session, "Save banner"), "clicked");

  ASSERT_TRUE(session->switch_to_window(main));
  const std::string result = wait_until(*session, "window.__crops.length > 0 &&"
                                                  " JSON.stringify(window.__crops[0])");
  const Json crop = Json::parse(result, nullptr, false);
  ASSERT_TRUE(crop.is_object()) << result;
  EXPECT_EQ(crop["requestId"], "crop-1");
  EXPECT_EQ(crop["fileName"], "banner.png");
  ASSERT_TRUE(crop["base64"].is_string());
  EXPECT_TRUE(crop["base64"].get<std::string>().starts_with("iVBOR")) << "encoded as PNG";
  EXPECT_TRUE(eventually([&] { return !cropper_visible(*session); }));

  // A close from the window's frame while cropping ends the request as cancelled and only
  // hides the window.
  ASSERT_EQ(open_crop("crop-2"), ok(nullptr));
  ASSERT_TRUE(eventually([&] { return cropper_visible(*session); }));
  ASSERT_TRUE(close_from_frame("Crop banner"));
  EXPECT_EQ(wait_until(*session, "window.__crops.length > 1 && JSON.stringify(window.__crops[1])"),
            R"({"requestId":"crop-2","base64":null,"fileName":null})");
  EXPECT_TRUE(eventually([&] { return !cropper_visible(*session); }));
  EXPECT_EQ(open_crop("crop-3"), ok(nullptr)) << "the window is still there";

  // A file that is no image, whatever its name, is refused with the reason.
  const fs::path text = home_.path() / "notes.png";
  std::ofstream(text) << "just some text";
  const auto refused_open = session->invoke("cropper_open", {{"requestId", "crop-0"},
                                                             {"filePath", text.string()},
                                                             {"fileName", "notes.png"},
                                                             {"aspect", 5}});
  EXPECT_EQ(refused_open["ok"], false);
  EXPECT_EQ(refused_open["value"]["message"], "\"notes.png\" is not a JPEG, PNG or WebP image.");
}

} // namespace frontend_flows_ui_test
