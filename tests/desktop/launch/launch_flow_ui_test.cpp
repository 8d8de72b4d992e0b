// The whole journey of launching on the real program: a user signs in through the browser,
// creates a project pinned to a Houdini build and adds a package from the registry; SideFX
// retires the build, so preparing offers a replacement, after which the build is installed and
// the package synced; the project is launched from its card with the step counter followed, its
// session found in the Sessions tab, Python run in it and the session stopped; a package version
// yanked upstream is fixed through "Some packages are no longer available" before the project
// launches once more; and the card's menu puts the project's dev packages on the debug build.
#include "fake_houdini_runs.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/test_time.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <algorithm>

namespace launch_flow_ui_test {

using namespace program_ui;

namespace {

// As the shared step, but a time-out tells what the page showed.
std::string wait_for(webview_test::WebDriverSession& session, const std::string& condition) {
  const auto value =
      session.run("const t0 = Date.now(); const poll = () => { let v; try { v = (" + condition +
                  "); } catch (e) { v = undefined; } if (v) done(String(v));"
                  " else if (Date.now() - t0 > " +
                  std::to_string(fakes::scaled(std::chrono::seconds(14)).count()) +
                  ") done('timeout: ' +"
                  " document.body.innerText.slice(0, 600));"
                  " else setTimeout(poll, 50); }; poll();");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string click(webview_test::WebDriverSession& session, const std::string& label) {
  return wait_for(session, "(() => { const b = [...document.querySelectorAll("
                           "'button,[role=menuitem],[role=menuitemcheckbox],input[type=checkbox]')"
                           "].find(b => (b.textContent.trim() === " +
                               Json(label).dump() +
                               " || b.getAttribute('aria-label') === " + Json(label).dump() +
                               ") && !b.disabled && !b.hasAttribute('data-disabled')); if (b) {"
                               " b.click(); return 'clicked'; } })()");
}

std::string card(const std::string& name) {
  return "document.querySelector('[data-project-card][aria-label=" + Json(name).dump() + "]')";
}

std::string open_menu_of(webview_test::WebDriverSession& session, const std::string& name) {
  return wait_for(session, "(() => { const c = " + card(name) +
                               "; if (!c) return; c.dispatchEvent(new MouseEvent('contextmenu',"
                               " {bubbles: true, cancelable: true})); return 'opened'; })()");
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

// The registry's answer for acme/tool: 1.1.0, and 1.0.0 as listed or yanked.
std::string tool_versions(bool yanked) {
  return R"({"versions":[)" + fakes::FakeRegistry::entry("acme/tool", "1.1.0") + "," +
         fakes::FakeRegistry::entry("acme/tool", "1.0.0", yanked ? R"("yanked":true)" : "") + "]}";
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

TEST_F(ProgramUi, FromSignInThroughPreparingToLaunchingAndFixingAYankedPackage) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/login/initiate", 200,
               R"({"authUrl":"https://sign.example/authorize?flow=1","state":"st-1"})");
  cloud.answer("/v1/auth/token", 200, fakes::FakeCloud::token_body("acc-1", "ref-1", 3600, user));
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-1", "ref-1", 3600, user));
  cloud.guard("/v1/user/profile", "acc-1",
              R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
              R"("avatarUrl":null,"isCreator":false})");
  // The package: in the user's library, listed by the registry, and in the package store as an
  // earlier download leaves it.
  cloud.answer("/v1/user/library", 200,
               R"({"licenses":[{"path":"acme/tool","packageTitle":"Tool","creatorName":"Acme",)"
               R"("licenseType":"FREE","purchasedAt":"2026-11-01T00:00:00Z",)"
               R"("isCreatorOwned":false,"thumbnailUrl":null}]})");
  cloud.answer("/v1/registry/packages/acme/tool", 200, tool_versions(false));
  for (const std::string version : {"1.0.0", "1.1.0"})
    fakes::write_text(home_.path() / ".zel/packages" / ("tool@" + version) / "zel.toml",
                      fakes::manifest_text("acme/tool", version));
  // SideFX lists two production builds of 20.5 and serves the installer of the newer one, which
  // installs a fake Houdini that a launch can follow.
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"410"}, {"300"}}}});
  sidefx.publish_installer("20.5", "410");
  fakes::FakeHoudiniInstall programs(home_.path() / "installer-programs");
  env_.set("BF_FAKE_INSTALLER_BIN", (programs.root() / "bin").string());
  env_.set("BF_HOUDINI_INSTALL_ROOT", (home_.path() / "opt").string());
  env_.set("BF_SIDEFX_LAUNCHER_CLI", (home_.path() / "no-launcher").string());
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path reports = home_.path() / "reports";
  fs::create_directories(reports);
  env_.set("FAKE_HOUDINI_DIR", reports.string());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(click(*session, "Sign in with Brackenfold"), "clicked");
  const std::vector<std::string> opened{"xdg-open", "https://sign.example/authorize?flow=1"};
  ASSERT_TRUE(eventually([&] {
    const auto calls = tools_->calls();
    return std::find(calls.begin(), calls.end(), opened) != calls.end();
  }));
  ASSERT_EQ(run_program({"brackenfold://callback?code=c-1&state=st-1"}), 0);
  ASSERT_EQ(wait_for(*session, page_shows("No projects yet")), "shown");

  // A project pinned to build 300, with the package from the registry.
  ASSERT_EQ(click(*session, "New"), "clicked");
  ASSERT_EQ(type_into(*session, "My Project", "Forest"), "typed");
  ASSERT_EQ(choose(*session, "Houdini version", "20.5"), "chosen");
  ASSERT_EQ(choose(*session, "Houdini build", "300"), "chosen");
  // Only the project's own packages: the default one is not in this registry.
  ASSERT_EQ(press(*session, "[aria-label='Include default package']"), "clicked");
  ASSERT_EQ(click(*session, "Add Packages"), "clicked");
  ASSERT_EQ(click(*session, "Tool"), "clicked");
  ASSERT_EQ(click(*session, "Add Selected (1)"), "clicked");
  ASSERT_EQ(press_pointer(*session, "button[aria-label='Version of acme/tool']"), "pressed");
  ASSERT_EQ(click(*session, "1.0.0"), "clicked");
  ASSERT_EQ(click(*session, "Create"), "clicked");
  ASSERT_EQ(wait_for(*session, page_shows("v20.5.300")), "shown");
  const std::string id =
      session->run("done(" + card("Forest") + ".getAttribute('data-project-card'))")
          .get<std::string>();

  // SideFX retires build 300 before the project is prepared: a replacement is offered.
  sidefx.list({{"20.5", {{"415", "daily"}, {"410"}}}});
  ASSERT_EQ(press(*session, "[data-project-card] button[aria-label='Download and prepare']"),
            "clicked");
  ASSERT_EQ(wait_for(*session, page_shows("Houdini build is no longer available")), "shown");
  EXPECT_EQ(wait_for(*session, page_shows("Forest pins Houdini 20.5.300, which SideFX no longer "
                                          "lists. Pick a replacement to update the project and "
                                          "retry preparation.")),
            "shown");
  EXPECT_EQ(wait_for(*session, "document.querySelector('[role=radio][aria-checked=true]')"
                               ".getAttribute('data-build')"),
            "410");
  ASSERT_EQ(click(*session, "Update and retry"), "clicked");
  ASSERT_EQ(wait_for(*session, page_shows("Project prepared")), "shown");
  EXPECT_EQ(wait_for(*session, page_shows("v20.5.410")), "shown");
  ASSERT_TRUE(eventually([&] {
    const auto stored = service.stored();
    return stored.size() == 1 && stored[0].value("houdiniVersion", "") == "20.5.410";
  })) << "the replacement build is saved and pushed";
  EXPECT_TRUE(fs::exists(home_.path() / ".brackenfold/houdini/hfs20.5.410/bin/houdini"));
  EXPECT_TRUE(fs::exists(home_.path() / ".brackenfold/projects" / id / ".zel/packages"))
      << "the package is synced into the project";

  // Every text the status bar's step counter shows during the launch is kept.
  session->run("window.__steps = []; new MutationObserver(() => { const e = document.querySelector("
               "'[data-testid=launch-progress]'); if (e && !window.__steps.includes(e.title))"
               " window.__steps.push(e.title); }).observe(document.body, {subtree: true,"
               " childList: true, characterData: true, attributes: true}); done(true);");
  ASSERT_EQ(press(*session, "[data-project-card] button[aria-label='Launch Houdini']"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Houdini launched")), "shown");
  // Steps can follow each other within one frame; whichever were painted read "name: message
  // (step/5)", each phase at its fixed place out of five.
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

  // A large output shows its start, with the whole one press away. A megabyte: the bridge
  // takes seconds for more on a loaded machine, and the page's share is what is tested.
  ASSERT_EQ(type_code(*session, "print('x'*1000000)"), "typed");
  ASSERT_EQ(click(*session, "Run"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Showing the first 20,000 of 1,000,000 characters.")),
            "shown");
  EXPECT_EQ(session->run("const out = document.querySelector('pre[aria-label=\"Python output\"]')"
                         ".textContent; done(out.length === 20000 && /^x+$/.test(out))"),
            true);
  EXPECT_EQ(wait_for(*session, "[...document.querySelectorAll('[data-testid=output-cut] button')]"
                               ".some((b) => b.textContent.trim() === 'Copy all') && 'offered'"),
            "offered");

  // Deleting the project while its Houdini runs says so (and is not done here).
  ASSERT_EQ(open_tab(*session, "Projects"), "clicked");
  ASSERT_EQ(open_menu_of(*session, "Forest"), "opened");
  ASSERT_EQ(click(*session, "Delete"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Houdini is still running for this project")), "shown");
  ASSERT_EQ(click(*session, "Cancel"), "clicked");
  ASSERT_EQ(wait_for(*session, "!document.querySelector('[role=alertdialog]') && 'closed'"),
            "closed");
  ASSERT_EQ(open_tab(*session, "Sessions"), "clicked");

  // Stopped by the user, the row reads as stopped until it goes, never as crashed: every state
  // text the rows show is noted, even one replaced before a frame paints it.
  session->run(
      "window.__ends = []; const note = (text) => { for (const w of ['Stopped', 'Crashed',"
      " 'exit: crash']) if (text && text.includes(w) && !window.__ends.includes(w))"
      " window.__ends.push(w); }; window.__endWatch = new MutationObserver((records) => {"
      " for (const r of records) { for (const n of r.addedNodes) note(n.textContent);"
      " for (const n of r.removedNodes) note(n.textContent); if (r.type === 'characterData')"
      " { note(r.oldValue); note(r.target.data); } } }); window.__endWatch.observe("
      "document.body, {subtree: true, childList: true, characterData: true,"
      " characterDataOldValue: true}); done(true);");
  ASSERT_EQ(press(*session, "button[aria-label='Stop Houdini']"), "clicked");
  ASSERT_EQ(click(*session, "Stop"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("No active Houdini sessions")), "shown");
  EXPECT_EQ(session->run("window.__endWatch.disconnect(); done(window.__ends)"),
            Json::array({"Stopped"}));

  // The registry now lists 1.0.0 as yanked: the editor offers the newer version.
  cloud.answer("/v1/registry/packages/acme/tool", 200, tool_versions(true));
  ASSERT_EQ(open_tab(*session, "Projects"), "clicked");
  ASSERT_EQ(press(*session, "[data-project-card][aria-label='Forest']"), "clicked");
  ASSERT_EQ(wait_for(*session, page_shows("Edit Project")), "shown");
  ASSERT_EQ(click(*session, "Review and fix"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Some packages are no longer available")), "shown");
  EXPECT_EQ(wait_for(*session, page_shows("is pinned to 1.0.0, which its creator has yanked.")),
            "shown");
  ASSERT_EQ(click(*session, "Update 1"), "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("Package list updated")), "shown");
  ASSERT_EQ(click(*session, "Back to projects"), "clicked");
  ASSERT_TRUE(eventually([&] {
    const auto stored = service.stored();
    return stored.size() == 1 && stored[0]["packageIds"] == Json::array({"acme/tool@1.1.0"});
  })) << "the fixed package list is saved and pushed";

  // Launched once more, on the fixed list.
  ASSERT_EQ(press(*session, "[data-project-card] button[aria-label='Launch Houdini']"), "clicked");
  EXPECT_TRUE(eventually([&] { return fake_houdini_pids(reports).size() == 2; }));
  EXPECT_EQ(wait_for(*session, page_shows("Houdini launched")), "shown");

  // That Houdini crashes: the crash is told, and stays on the Sessions tab after the registry
  // has dropped the session, with its launch log one press away.
  std::string crashed;
  ASSERT_TRUE(eventually([&] {
    const Json listed = session->invoke("sessions_list");
    for (const auto& item : listed.value("value", Json::array()))
      if (item["state"] == "running")
        crashed = item["sessionId"];
    return !crashed.empty();
  }));
  session->invoke(
      "sessions_bridge_call",
      {{"sessionId", crashed}, {"method", "fake.exit"}, {"params", {{"segfault", true}}}});
  EXPECT_EQ(wait_for(*session, page_shows("Houdini crashed")), "shown");
  ASSERT_EQ(open_tab(*session, "Sessions"), "clicked");
  ASSERT_TRUE(eventually([&] {
    return session->invoke("sessions_list").value("value", Json::array()).empty();
  })) << "the reaper drops the ended session";
  const std::string notice =
      "document.querySelector('[data-ended-session-id=\"" + crashed + "\"]')";
  ASSERT_EQ(wait_for(*session, notice + " && 'shown'"), "shown");
  ASSERT_EQ(session->run("const b = [..." + notice +
                         ".querySelectorAll('button')].find(b => b.textContent === 'View launch "
                         "log'); b.click(); done('clicked')"),
            "clicked");
  const std::vector<std::string> log_opened{
      "xdg-open",
      (home_.path() / ".brackenfold/logs/houdini" / ("houdini-" + id + ".log")).string()};
  EXPECT_TRUE(eventually([&] {
    const auto calls = tools_->calls();
    return std::find(calls.begin(), calls.end(), log_opened) != calls.end();
  }));
  ASSERT_EQ(session->run("const b = [..." + notice +
                         ".querySelectorAll('button')].find(b => b.textContent === 'Dismiss');"
                         " b.click(); done('clicked')"),
            "clicked");
  EXPECT_EQ(wait_for(*session, page_shows("No active Houdini sessions")), "shown");

  // A working copy of the package linked to the project: its dev launches build in debug.
  const fs::path working = home_.path() / "work/tool";
  fakes::write_text(working / "zel.toml", fakes::manifest_text("acme/tool", "1.0.0"));
  const Json linked = session->invoke(
      "add_dev_package", {{"name", "acme/tool"}, {"path", working.string()}, {"targetId", id}});
  ASSERT_EQ(linked.value("ok", false), true) << linked.dump();
  ASSERT_EQ(open_tab(*session, "Sessions"), "clicked");
  ASSERT_EQ(open_tab(*session, "Projects"), "clicked");
  ASSERT_EQ(wait_for(*session, "document.querySelector(\"button[aria-label='Launch with dev "
                               "packages']\") && 'shown'"),
            "shown");
  ASSERT_EQ(open_menu_of(*session, "Forest"), "opened");
  ASSERT_EQ(click(*session, "Debug build (dev launches)"), "clicked");
  EXPECT_TRUE(eventually(
      [&] { return session->invoke("list_debug_build_projects") == ok(Json::array({id})); }));
  ASSERT_EQ(open_menu_of(*session, "Forest"), "opened");
  EXPECT_EQ(wait_for(*session, "[...document.querySelectorAll('[role=menuitemcheckbox]')].find("
                               "i => i.textContent.includes('Debug build'))"
                               "?.getAttribute('aria-checked')"),
            "true");
  end_fake_houdinis(reports, fs::canonical(home_.path() / ".brackenfold/houdini"));
}

} // namespace launch_flow_ui_test
