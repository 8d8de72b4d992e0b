// The team side in the real program against the fake cloud service, as a signed-in user walks
// it: a team project on a Houdini build SideFX retired, shown read-only where the user may not
// edit the team and given a replacement build where they may, then prepared and launched from
// its card and followed to the Sessions tab; in an organization's Teams tab, a team's page where
// one organization member is added and another removed and the team renamed, which saves on its
// own; and a team project edited into an unpublished draft that outlives a restart, published,
// edited again and discarded, until another member's change to its packages reaches its card; a
// package the service then refuses blocks the next publish until the user drops it.
#include "fake_houdini_runs.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/fake_team_service.hpp"
#include "ui_steps.hpp"

#include <fstream>

namespace teams_flow_ui_test {

using namespace program_ui;

namespace {

constexpr std::string_view kToken = "acc-1";

// A stored sign-in for user u-me, as the program keeps it.
void sign_in(const fs::path& home) {
  const fs::path folder = home / ".brackenfold";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  const Json credentials{{"accessToken", kToken},
                         {"refreshToken", "ref-1"},
                         {"expiresAt", 4'102'444'800},
                         {"tokenType", "Bearer"},
                         {"user",
                          {{"id", "u-me"},
                           {"email", "ada@example.com"},
                           {"username", "ada"},
                           {"avatarUrl", nullptr}}}};
  std::ofstream(folder / "credentials.json") << credentials.dump();
  fs::permissions(folder / "credentials.json", fs::perms::owner_read | fs::perms::owner_write);
}

// The organization Acme (the user owns it), its people and its team Effects.
void seed_acme(fakes::FakeTeamService& service) {
  service.add_organization({{"name", "Ada"}, {"slug", "ada"}, {"isPersonal", true}});
  service.add_organization(
      {{"name", "Acme Studio"}, {"slug", "acme"}, {"isPersonal", false}, {"role", "OWNER"}});
  service.add_org_member("acme", {{"id", "u-me"}, {"name", "Ada"}, {"email", "ada@example.com"}},
                         "OWNER");
  service.add_org_member("acme", {{"id", "u-2"}, {"name", "Bo"}, {"email", "bo@example.com"}},
                         "MEMBER");
  service.add_org_member("acme", {{"id", "u-3"}, {"name", "Cy"}, {"email", "cy@example.com"}},
                         "MEMBER");
  service.add_team("acme", "fx", "Effects", {{"u-me", "TEAM_ADMIN"}, {"u-2", "TEAM_MEMBER"}});
}

// The renewal that a start with a stored sign-in asks for, and the user's profile.
void serve_profile(fakes::FakeCloud& cloud) {
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body(std::string(kToken), "ref-1"));
  cloud.guard("/v1/user/profile", std::string(kToken),
              R"({"id":"u-me","email":"ada@example.com","username":"ada","name":"Ada"})");
}

// Switches the header's scope to the organization named `name`.
bool switch_scope(webview_test::WebDriverSession& session, const std::string& name) {
  return click(session, "//button[@aria-label='Switch organization scope']") &&
         click(session, "//*[@role='menuitem'][normalize-space()=" + xpath_literal(name) + "]");
}

// The card of the project named `name`, as a JavaScript expression.
std::string card(const std::string& name) {
  return "document.querySelector('[data-project-card][aria-label=" + Json(name).dump() + "]')";
}

std::string publish_button_of(const std::string& id) {
  return "//*[@data-project-card=" + xpath_literal(id) + "]//button[@aria-label='Publish changes']";
}

// Clicks the enabled button labelled `label` on the card of project `id`.
std::string press_on_card(webview_test::WebDriverSession& session, const std::string& id,
                          const std::string& label) {
  return wait_until(session, "(() => { const b = document.querySelector('[data-project-card=" +
                                 Json(id).dump() + "] button[aria-label=" + Json(label).dump() +
                                 "]'); if (!b || b.disabled) return; b.click();"
                                 " return 'clicked'; })()");
}

bool has_publish_button(webview_test::WebDriverSession& session, const std::string& id) {
  return session.run("done(!!document.querySelector('[data-project-card=" + Json(id).dump() +
                     "] button[aria-label=\"Publish changes\"]'))") == true;
}

// Opens the card's editor, appends `text` to the project's name and goes back to the list.
void append_to_name(webview_test::WebDriverSession& session, const std::string& id,
                    const std::string& text) {
  ASSERT_TRUE(click(session, "//*[@data-project-card=" + xpath_literal(id) + "]"));
  ASSERT_EQ(wait_until(session, page_shows("Edit Project")), "shown");
  ASSERT_TRUE(type_into(session, "//input[@placeholder='My Project']", text));
  ASSERT_TRUE(click(session, button_named("Back to projects")));
}

} // namespace

TEST_F(ProgramUi, TeamProjectsArePreparedAndLaunchedFromTheirCardsAndTheTeamStaffedAndRenamed) {
  fakes::FakeCloud cloud;
  fakes::FakeTeamService service(cloud, std::string(kToken));
  seed_acme(service);
  const Json on_retired_build{{"houdiniVersion", "20.5.300"},
                              {"packageIds", Json::array()},
                              {"includeDefaultPackage", false}};
  Json crowd = on_retired_build;
  crowd["id"] = "tp-crowd";
  crowd["name"] = "Crowd";
  service.add_project("acme", "fx", crowd);
  // In a second organization the user is only a member of the team that owns the project.
  service.add_organization(
      {{"name", "Beta Labs"}, {"slug", "beta"}, {"isPersonal", false}, {"role", "MEMBER"}});
  service.add_org_member("beta", {{"id", "u-me"}, {"name", "Ada"}, {"email", "ada@example.com"}},
                         "MEMBER");
  service.add_team("beta", "look", "Look Dev", {{"u-me", "TEAM_MEMBER"}});
  Json shading = on_retired_build;
  shading["id"] = "tp-shading";
  shading["name"] = "Shading";
  service.add_project("beta", "look", shading);
  serve_profile(cloud);
  // SideFX no longer lists build 300; it serves the installer of 410, which installs a fake
  // Houdini that a launch can follow.
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"415", "daily"}, {"410"}}}});
  sidefx.publish_installer("20.5", "410");
  fakes::FakeHoudiniInstall programs(home_.path() / "installer-programs");
  env_.set("BF_FAKE_INSTALLER_BIN", (programs.root() / "bin").string());
  env_.set("BF_HOUDINI_INSTALL_ROOT", (home_.path() / "opt").string());
  env_.set("BF_SIDEFX_LAUNCHER_CLI", (home_.path() / "no-launcher").string());
  const fs::path reports = home_.path() / "reports";
  fs::create_directories(reports);
  env_.set("FAKE_HOUDINI_DIR", reports.string());
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  sign_in(home_.path());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown")
      << session->run("done(document.body.innerText)").dump();

  // Someone who may not edit the team is told whom to ask.
  ASSERT_TRUE(switch_scope(*session, "Beta Labs"));
  ASSERT_EQ(press_on_card(*session, "tp-shading", "Download and prepare"), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini build is no longer available")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Shading pins Houdini 20.5.300, which SideFX no longer "
                                            "lists. Ask Look Dev to update the project to one of "
                                            "the builds below.")),
            "shown");
  // Builds to read, none to pick, and nothing to confirm.
  EXPECT_EQ(session->run("const d = document.querySelector('[role=dialog]');"
                         " const texts = [...d.querySelectorAll('button')].map(b =>"
                         " b.textContent.trim()); const rows = [...d.querySelectorAll("
                         "'[role=radio]')]; done(rows.length === 2 && rows.every(r => r.disabled)"
                         " && texts.includes('Close') && !texts.includes('Cancel') &&"
                         " !texts.includes('Update and retry'))"),
            true);
  ASSERT_TRUE(click(*session, "//*[@role='dialog']//button[normalize-space()='Close']"));
  EXPECT_EQ(service.project("tp-shading").value()["houdiniVersion"], "20.5.300");

  // The team's editor picks the replacement: written to the service, then installed.
  ASSERT_TRUE(switch_scope(*session, "Acme Studio"));
  ASSERT_EQ(press_on_card(*session, "tp-crowd", "Download and prepare"), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Crowd pins Houdini 20.5.300, which SideFX no longer "
                                            "lists. Pick a replacement to update the project and "
                                            "retry preparation.")),
            "shown");
  ASSERT_TRUE(click(*session, "//*[@role='dialog']//button[normalize-space()='Update and retry']"));
  ASSERT_EQ(wait_until(*session, page_shows("Project prepared")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("v20.5.410")), "shown");
  EXPECT_EQ(service.project("tp-crowd").value()["houdiniVersion"], "20.5.410");
  EXPECT_TRUE(fs::exists(home_.path() / ".brackenfold/houdini/hfs20.5.410/bin/houdini"));

  // Launched from its card, with every painted step of the counter kept.
  session->run("window.__steps = []; new MutationObserver(() => { const e = document.querySelector("
               "'[data-testid=launch-progress]'); if (e && !window.__steps.includes(e.title))"
               " window.__steps.push(e.title); }).observe(document.body, {subtree: true,"
               " childList: true, characterData: true, attributes: true}); done(true);");
  ASSERT_EQ(press_on_card(*session, "tp-crowd", "Launch Houdini"), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini launched")), "shown");
  const Json steps = session->run("done(window.__steps)");
  ASSERT_TRUE(steps.is_array() && !steps.empty()) << steps.dump();
  // Each phase at its fixed place out of five: the sync is step 1, the start step 5.
  for (const auto& step : steps) {
    const std::string text = step.get<std::string>();
    EXPECT_TRUE(text.starts_with("Crowd: ") && text.size() > 13 &&
                text.substr(text.size() - 6, 2) == " (" && text.substr(text.size() - 3) == "/5)")
        << text;
  }
  EXPECT_TRUE(eventually([&] { return fake_houdini_pids(reports).size() == 1; }));

  // Its session is in the Sessions tab until the user stops it.
  ASSERT_TRUE(click(*session, "//button[@role='tab'][normalize-space()='Sessions']"));
  EXPECT_EQ(wait_until(*session, page_shows("Crowd") + " && " + page_shows("Running")), "shown");
  ASSERT_TRUE(click(*session, button_named("Stop Houdini")));
  ASSERT_TRUE(click(*session, button_named("Stop")));
  EXPECT_EQ(wait_until(*session, page_shows("No active Houdini sessions")), "shown");
  end_fake_houdinis(reports, fs::canonical(home_.path() / ".brackenfold/houdini"));

  // The organization's team: one member in, one out, and a new name.
  ASSERT_TRUE(click(*session, "//button[@role='tab'][normalize-space()='Teams']"));
  ASSERT_TRUE(click(*session, "//*[@data-team='fx']"));
  ASSERT_EQ(
      wait_until(*session, page_shows("Team settings") + " && " + page_shows("cy@example.com")),
      "shown");

  // Cy joins as a member; Bo leaves after the confirmation.
  ASSERT_TRUE(click(*session, "//button[@role='switch'][@aria-label='Cy is on the team']"));
  EXPECT_EQ(wait_until(*session, page_shows("Member added")), "shown");
  ASSERT_TRUE(click(*session, "//button[@role='switch'][@aria-label='Bo is on the team']"));
  ASSERT_EQ(wait_until(*session, page_shows("Are you sure you want to remove Bo from this team?")),
            "shown");
  ASSERT_TRUE(click(*session, "//*[@role='alertdialog']//button[normalize-space()='Remove']"));
  EXPECT_EQ(wait_until(*session, page_shows("Member removed")), "shown");
  EXPECT_TRUE(eventually([&] {
    return service.team_members("acme", "fx") == std::vector<std::string>{"u-me", "u-3"};
  }));

  // A new name is saved a moment after the typing stops.
  ASSERT_TRUE(type_into(*session, "//input[@placeholder='Team name']", " & Sims"));
  EXPECT_TRUE(eventually([&] {
    for (const auto& request : cloud.requests_to("/v1/organizations/acme/teams/fx"))
      if (request.method == "PUT" && request.body == R"({"name":"Effects & Sims"})")
        return true;
    return false;
  }));
  ASSERT_TRUE(click(*session, button_named("Back to teams")));
  EXPECT_EQ(wait_until(*session, page_shows("Effects & Sims")), "shown");

  // Every team call went out once per action, with the user's token.
  const auto adds = cloud.requests_to("/v1/organizations/acme/teams/fx/members");
  const auto posts =
      std::count_if(adds.begin(), adds.end(), [](const auto& r) { return r.method == "POST"; });
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(adds.at(0).header("authorization"), "Bearer acc-1");
}

TEST_F(ProgramUi, ATeamProjectDraftOutlivesARestartIsPublishedOrDiscardedAndShowsPackageChanges) {
  fakes::FakeCloud cloud;
  fakes::FakeTeamService service(cloud, std::string(kToken));
  seed_acme(service);
  service.add_project("acme", "fx",
                      {{"id", "tp-smoke"},
                       {"name", "Smoke Sim"},
                       {"houdiniVersion", "20.5.410"},
                       {"packageIds", Json::array()}});
  // A second team the user runs, which the editor's "Team" field offers for a new project.
  service.add_team("acme", "light", "Lighting", {{"u-me", "TEAM_ADMIN"}});
  serve_profile(cloud);
  // The versions the editor's menus offer.
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"410"}}}, {"21.0", {{"440"}}}});
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  sign_in(home_.path());
  const auto project_puts = [&] {
    int puts = 0;
    for (const auto& request :
         cloud.requests_to("/v1/organizations/acme/teams/fx/projects/tp-smoke"))
      puts += request.method == "PUT" ? 1 : 0;
    return puts;
  };

  {
    auto session = open();
    ASSERT_TRUE(session);
    ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown");
    ASSERT_TRUE(switch_scope(*session, "Acme Studio"));
    ASSERT_EQ(wait_until(*session, card("Smoke Sim") + " && 'listed'"), "listed");

    // A new project in an organization belongs to the team chosen for it and lives on the
    // service.
    ASSERT_TRUE(click(*session, button_named("New")));
    ASSERT_EQ(wait_until(*session, page_shows("New Project")), "shown");
    ASSERT_TRUE(type_into(*session, "//input[@placeholder='My Project']", "Crowd"));
    EXPECT_EQ(session->run("done([...document.querySelector('select[aria-label=\"Team\"]')"
                           ".options].map(o => o.text))"),
              Json::array({"Select team", "Effects", "Lighting"}));
    ASSERT_EQ(choose(*session, "Team", "light"), "chosen");
    ASSERT_EQ(wait_until(*session, "(() => { const s = document.querySelector("
                                   "'select[aria-label=\"Houdini version\"]'); if (!s || ![..."
                                   "s.options].some(o => o.value === '21.0')) return; Object."
                                   "getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')"
                                   ".set.call(s, '21.0'); s.dispatchEvent(new Event('change', "
                                   "{bubbles: true})); return 'chosen'; })()"),
              "chosen");
    ASSERT_TRUE(click(*session, button_named("Create")));
    ASSERT_EQ(wait_until(*session, card("Crowd") + " && 'listed'"), "listed");
    for (const auto& request : cloud.requests_to("/v1/organizations/acme/teams/fx/projects"))
      EXPECT_NE(request.method, "POST") << "the project went to the first team";
    const auto created = cloud.requests_to("/v1/organizations/acme/teams/light/projects");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].method, "POST");
    EXPECT_EQ(Json::parse(created[0].body).value("name", ""), "Crowd");

    // An edit of a team project stays on this machine as a draft until it is published; the
    // card already reads the new name.
    append_to_name(*session, "tp-smoke", " v2");
    ASSERT_EQ(wait_until(*session, card("Smoke Sim v2") + " && 'listed'"), "listed");
    ASSERT_FALSE(find_element(*session, publish_button_of("tp-smoke")).empty());
    EXPECT_EQ(project_puts(), 0);

    // The background sync every 10 s from the next start on (the user's interval setting).
    EXPECT_EQ(session->run("const key = 'brackenfold-settings'; const s = JSON.parse("
                           "localStorage.getItem(key) || '{\"state\":{},\"version\":0}');"
                           " s.state.syncIntervalSeconds = 10;"
                           " localStorage.setItem(key, JSON.stringify(s)); done('set')"),
              "set");
    // The user quits, as the tray's Quit does, and starts the program again.
    session->run_to_the_end("window.__BF_BRIDGE__.invoke('plugin:process|exit', {code: 0});");
  }

  auto session = open();
  ASSERT_TRUE(session);
  // The organization scope and the draft are both there after the restart.
  ASSERT_EQ(wait_until(*session, card("Smoke Sim v2") + " && 'listed'"), "listed");
  ASSERT_TRUE(click(*session, publish_button_of("tp-smoke")));
  EXPECT_EQ(wait_until(*session, page_shows("Project published")), "shown");
  EXPECT_EQ(wait_until(*session, card("Smoke Sim v2") + " && 'listed'"), "listed");
  EXPECT_EQ(service.project("tp-smoke").value()["name"], "Smoke Sim v2");
  EXPECT_EQ(project_puts(), 1);
  EXPECT_FALSE(has_publish_button(*session, "tp-smoke"));

  // A second draft, thrown away from the card's menu: nothing reaches the service.
  append_to_name(*session, "tp-smoke", " final");
  ASSERT_FALSE(find_element(*session, publish_button_of("tp-smoke")).empty());
  ASSERT_EQ(wait_until(*session, "(() => { const c = " + card("Smoke Sim v2 final") +
                                     "; if (!c) return; c.dispatchEvent(new MouseEvent("
                                     "'contextmenu', {bubbles: true, cancelable: true}));"
                                     " return 'opened'; })()"),
            "opened");
  ASSERT_TRUE(
      click(*session, "//*[@role='menuitem'][normalize-space()='Discard unpublished changes']"));
  EXPECT_EQ(wait_until(*session, page_shows("Discarded unpublished changes to \"Smoke Sim v2\"")),
            "shown");
  EXPECT_TRUE(eventually([&] { return !has_publish_button(*session, "tp-smoke"); }));
  EXPECT_EQ(project_puts(), 1);

  // Another member adds a package; the next background pass brings it to the card with the
  // note that the packages changed.
  service.change_project("tp-smoke", {{"packageIds", {"studio/tool@1.2"}}});
  const std::string changed = "(() => { const c = document.querySelector("
                              "'[data-project-card=\"tp-smoke\"]'); return c &&"
                              " c.querySelector('[data-package-sync=\"changed\"]') &&"
                              " c.innerText.includes('1 package') && 'changed'; })()";
  // One interval of the background loop, and the time its pass takes on a busy machine.
  std::string seen = wait_until(*session, changed);
  for (int wait = 0; wait < 5 && seen != "changed"; ++wait)
    seen = wait_until(*session, changed);
  EXPECT_EQ(seen, "changed");
  EXPECT_EQ(session->run("done(document.querySelector('[data-package-sync]')"
                         ".getAttribute('aria-label'))"),
            "Packages changed on the server; prepare or launch to install them");

  // The service stops taking that package: publishing the next edit offers to drop it from the
  // project, and the fixed draft goes out.
  service.refuse_package("studio/tool", "ARCHIVED");
  append_to_name(*session, "tp-smoke", " final");
  ASSERT_TRUE(click(*session, publish_button_of("tp-smoke")));
  ASSERT_EQ(wait_until(*session, page_shows("Some packages are no longer available") + " && " +
                                     page_shows("studio/tool has been archived.")),
            "shown");
  EXPECT_EQ(wait_until(*session, page_shows("This project can't be published as it is. Smoke Sim "
                                            "v2 uses a package that is no longer installable as "
                                            "configured.")),
            "shown");
  ASSERT_TRUE(click(*session, "//*[@role='dialog']//button[normalize-space()='Remove 1']"));
  EXPECT_EQ(wait_until(*session, "!document.querySelector('[role=dialog]') && 'closed'"), "closed");
  EXPECT_EQ(wait_until(*session, page_shows("Project published")), "shown");
  EXPECT_TRUE(eventually([&] {
    const auto stored = service.project("tp-smoke").value();
    return stored["name"] == "Smoke Sim v2 final" && stored["packageIds"] == Json::array();
  }));
  EXPECT_EQ(wait_until(*session, card("Smoke Sim v2 final") + " && 'listed'"), "listed");
}

// A team project listed without its team's slug is deleted on the service through the team of
// its name, never as a personal project of this machine.
TEST_F(ProgramUi, ATeamProjectListedWithoutItsTeamSlugIsDeletedThroughItsTeam) {
  fakes::FakeCloud cloud;
  fakes::FakeTeamService service(cloud, std::string(kToken));
  seed_acme(service);
  service.add_project("acme", "fx",
                      {{"id", "tp-old"},
                       {"name", "Old Shot"},
                       {"houdiniVersion", "20.5.410"},
                       {"packageIds", Json::array()}});
  service.list_without_team_slug("tp-old");
  serve_profile(cloud);
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  sign_in(home_.path());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown");
  ASSERT_TRUE(switch_scope(*session, "Acme Studio"));
  ASSERT_EQ(wait_until(*session, "(() => { const c = " + card("Old Shot") +
                                     "; if (!c) return; c.dispatchEvent(new MouseEvent("
                                     "'contextmenu', {bubbles: true, cancelable: true}));"
                                     " return 'opened'; })()"),
            "opened");
  ASSERT_TRUE(click(*session, "//*[@role='menuitem'][normalize-space()='Delete']"));
  ASSERT_TRUE(click(*session, "//*[@role='alertdialog']//button[normalize-space()='Delete']"));
  EXPECT_EQ(wait_until(*session, page_shows("Team project deleted")), "shown");
  EXPECT_TRUE(eventually([&] { return !service.project("tp-old").has_value(); }));
}

} // namespace teams_flow_ui_test
