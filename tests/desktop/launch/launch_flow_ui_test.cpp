// Launching from the Projects tab of the real program: a signed-in user creates a project on an
// installed Houdini build, launches it from its card and follows the step counter, finds the
// session in the Sessions tab, runs Python in it and stops it; then a package pinned to a
// version its creator yanked is fixed through "Some packages are no longer available".
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_sidefx.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>

using namespace program_ui;

namespace {

// As the shared step, but a time-out tells what the page showed.
std::string wait_for(webview_test::WebDriverSession& session, const std::string& condition) {
  const auto value =
      session.run("const t0 = Date.now(); const poll = () => { let v; try { v = (" + condition +
                  "); } catch (e) { v = undefined; } if (v) done(String(v));"
                  " else if (Date.now() - t0 > 14000) done('timeout: ' +"
                  " document.body.innerText.slice(0, 600));"
                  " else setTimeout(poll, 50); }; poll();");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string click(webview_test::WebDriverSession& session, const std::string& label) {
  return wait_for(session, "(() => { const b = [...document.querySelectorAll('button')]"
                           ".find(b => b.textContent.trim() === " +
                               Json(label).dump() +
                               " && !b.disabled); if (b) { b.click(); return 'clicked'; } })()");
}

std::string press(webview_test::WebDriverSession& session, const std::string& selector) {
  return wait_for(session,
                  "(() => { const b = document.querySelector(" + Json(selector).dump() +
                      "); if (!b || b.disabled) return; b.click(); return 'clicked'; })()");
}

std::string type_into(webview_test::WebDriverSession& session, const std::string& placeholder,
                      const std::string& text) {
  return wait_for(
      session, "(() => { const i = [...document.querySelectorAll('input')].find(i => "
               "i.placeholder === " +
                   Json(placeholder).dump() +
                   "); if (!i) return; const set = Object.getOwnPropertyDescriptor("
                   "HTMLInputElement.prototype, 'value').set; set.call(i, " +
                   Json(text).dump() +
                   "); i.dispatchEvent(new Event('input', {bubbles: true})); return 'typed'; })()");
}

std::string type_code(webview_test::WebDriverSession& session, const std::string& code) {
  return wait_for(session,
                  "(() => { const field = document.querySelector(\"textarea[aria-label='Python "
                  "code']\"); if (!field) return; Object.getOwnPropertyDescriptor("
                  "HTMLTextAreaElement.prototype, 'value').set.call(field, " +
                      Json(code).dump() +
                      "); field.dispatchEvent(new Event('input', { bubbles: true }));"
                      " return 'typed'; })()");
}

std::string open_tab(webview_test::WebDriverSession& session, const std::string& name) {
  return wait_for(session, "(() => { const t = [...document.querySelectorAll('[role=tab]')]"
                           ".find(t => t.textContent.trim() === " +
                               Json(name).dump() +
                               "); if (t) { t.click(); return 'clicked'; } })()");
}

} // namespace

TEST_F(ProgramUi, LaunchFromTheProjectCardToTheSessionAndAYankedPackageFixed) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-1", "ref-1", 3600, user));
  cloud.guard("/v1/user/profile", "acc-1",
              R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
              R"("avatarUrl":null,"isCreator":false})");
  // A package of the user's library, with two versions in the registry.
  cloud.answer("/v1/user/library", 200,
               R"({"licenses":[{"path":"acme/tool","packageTitle":"Tool","creatorName":"Acme",)"
               R"("licenseType":"FREE","purchasedAt":"2026-11-01T00:00:00Z",)"
               R"("isCreatorOwned":false,"thumbnailUrl":null}]})");
  const auto registry_lists = [&](bool first_yanked) {
    cloud.answer("/v1/registry/packages/acme/tool", 200,
                 std::string(R"({"versions":[{"name":"acme/tool","vers":"1.1.0",)"
                             R"("dl":"https://dl.example/t.zip"},{"name":"acme/tool",)"
                             R"("vers":"1.0.0","dl":"https://dl.example/t0.zip","yanked":)") +
                     (first_yanked ? "true" : "false") + "}]}");
  };
  registry_lists(false);
  // The builds the editor's menus offer.
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"123"}}}});
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path opt = home_.path() / "opt";
  fakes::FakeHoudiniInstall install(opt / "hfs20.5.123");
  env_.set("BF_HOUDINI_INSTALL_ROOT", opt.string());
  env_.set("FAKE_HOUDINI_DIR", home_.path().string());
  const fs::path app_home = home_.path() / ".brackenfold";
  fs::create_directories(app_home);
  fs::permissions(app_home, fs::perms::owner_all);
  std::ofstream(app_home / "credentials.json")
      << R"({"accessToken":"acc-1","refreshToken":"ref-1","expiresAt":4102444800,)"
      << R"("tokenType":"Bearer","user":)" << user << "}";

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_for(*session, page_shows("No projects yet")), "shown");
  ASSERT_EQ(click(*session, "New"), "clicked");
  ASSERT_EQ(type_into(*session, "My Project", "Forest"), "typed");
  ASSERT_EQ(choose(*session, "Houdini version", "20.5"), "chosen");
  ASSERT_EQ(choose(*session, "Houdini build", "123"), "chosen");
  // Only the project's own packages: the default one is not in this registry.
  ASSERT_EQ(press(*session, "[aria-label='Include default package']"), "clicked");
  ASSERT_EQ(click(*session, "Create"), "clicked");

  // Every text the status bar's step counter shows during the launch is kept.
  session->run("window.__steps = []; new MutationObserver(() => { const e = document.querySelector("
               "'[data-testid=launch-progress]'); if (e && !window.__steps.includes(e.title))"
               " window.__steps.push(e.title); }).observe(document.body, {subtree: true,"
               " childList: true, characterData: true, attributes: true}); done(true);");
  ASSERT_EQ(press(*session, "[data-project-card] button[aria-label='Launch Houdini']"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Houdini launched")), "shown");
  // Steps can follow each other within one frame; whichever were painted read "name: message
  // (step/5)".
  const Json steps = session->run("done(window.__steps)");
  ASSERT_TRUE(steps.is_array() && !steps.empty()) << steps.dump();
  for (const auto& step : steps) {
    const std::string text = step.get<std::string>();
    EXPECT_TRUE(text.starts_with("Forest: ") && text.size() > 14 &&
                text.substr(text.size() - 6, 2) == " (" && text.substr(text.size() - 3) == "/5)")
        << text;
  }

  // The session appears in the Sessions tab; Python runs in it; it is stopped.
  ASSERT_EQ(open_tab(*session, "Sessions"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Forest")), "shown");
  EXPECT_EQ(wait_for(*session, page_shows("Running")), "shown");
  ASSERT_EQ(press(*session, "button[aria-label='Python console']"), "clicked");
  ASSERT_EQ(type_code(*session, "print(6*7)"), "typed");
  ASSERT_EQ(click(*session, "Run"), "clicked");
  EXPECT_EQ(wait_for(*session, "(() => { const out = document.querySelector("
                               "'pre[aria-label=\"Python output\"]');"
                               " return out && out.textContent === '42' && 'shown'; })()"),
            "shown");
  ASSERT_EQ(press(*session, "button[aria-label='Stop Houdini']"), "clicked");
  ASSERT_EQ(click(*session, "Stop"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("No active Houdini sessions")), "shown");

  // The user pins the package's older version; later its creator yanks it, and the editor
  // offers the newer one.
  ASSERT_EQ(open_tab(*session, "Projects"), "clicked");
  ASSERT_EQ(press(*session, "[data-project-card][aria-label='Forest']"), "clicked");
  ASSERT_EQ(wait_for(*session, page_shows("Edit Project")), "shown");
  ASSERT_EQ(click_control(*session, "Add Packages"), "clicked");
  ASSERT_EQ(click_control(*session, "Tool"), "clicked");
  ASSERT_EQ(click_control(*session, "Add Selected (1)"), "clicked");
  ASSERT_EQ(wait_for(*session, "!document.querySelector('[role=dialog]') && 'closed'"), "closed");
  ASSERT_EQ(press_pointer(*session, "button[aria-label='Version of acme/tool']"), "pressed");
  ASSERT_EQ(click_control(*session, "1.0.0"), "clicked");
  ASSERT_EQ(click_control(*session, "Back to projects"), "clicked");
  // Reopened at once, the project holds the pin the closed editor saved.
  registry_lists(true);
  ASSERT_EQ(press(*session, "[data-project-card][aria-label='Forest']"), "clicked");
  ASSERT_EQ(wait_for(*session, page_shows("Edit Project")), "shown");
  ASSERT_EQ(click(*session, "Review and fix"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Some packages are no longer available")), "shown");
  EXPECT_EQ(wait_for(*session, page_shows("is pinned to 1.0.0, which its creator has yanked.")),
            "shown");
  ASSERT_EQ(click(*session, "Update 1"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Package list updated")), "shown");
  EXPECT_EQ(wait_for(*session, "(() => { const b = document.querySelector("
                               "\"button[aria-label='Version of acme/tool']\"); return b &&"
                               " b.textContent.trim() === '1.1.0' && 'updated'; })()"),
            "updated");
  EXPECT_TRUE(eventually([&] {
    const auto stored = service.stored();
    return stored.size() == 1 && stored[0]["packageIds"] == Json::array({"acme/tool@1.1.0"});
  })) << "the fixed package list is pushed";
}
