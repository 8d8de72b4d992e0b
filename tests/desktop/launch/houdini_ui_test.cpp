// Houdini builds in the real program, through its own pages: the "Installed" tab lists the
// builds that discovery finds (the host root moved to a folder of the test, and the app's own
// install folder) and uninstalls one from its menu, not while a program runs from it (the
// success of the next try replacing that failure in the status bar); a
// project's card prepares its missing build
// with the steps in view, the editor's version menus offer SideFX's builds and install another
// through the "Install Houdini" dialog (not over a build a program runs from), and the clean-up
// removes the build left unused.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/files.hpp"
#include "fakes/program_in_folder.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>

namespace houdini_ui_test {

using namespace program_ui;

namespace {

void make_tree(const fs::path& root, const std::string& version) {
  fs::create_directories(root / "bin");
  fs::create_directories(root / "toolkit/include/SYS");
  std::ofstream(root / "bin/houdini") << "#!/bin/sh\n";
  std::ofstream(root / "toolkit/include/SYS/SYS_Version.h")
      << "#define SYS_VERSION_FULL \"" << version << "\"\n";
}

// Ada, signed in with no team projects, the host's Houdini root in the test's home and no
// Launcher: where the install dialog's flows start.
void sign_in_without_launcher(fakes::FakeCloud& cloud, fakes::ScopedEnv& env,
                              const fs::path& home) {
  cloud.answer("/v1/user/team-projects", 200, R"({"projects":[]})");
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada"})");
  env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  env.set("BF_HOUDINI_INSTALL_ROOT", (home / "opt").string());
  env.set("BF_SIDEFX_LAUNCHER_CLI", (home / "no-launcher").string());
  write_credentials(home);
}

// Settings → Houdini → "Install New Version", then "Install" beside the one build offered.
void install_the_offered_build(webview_test::WebDriverSession& session) {
  ASSERT_EQ(press_pointer(session, "button[aria-label='User menu']"), "pressed");
  ASSERT_EQ(press_pointer(session, "[role=menuitem]", "Settings"), "pressed");
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Houdini"), "pressed");
  ASSERT_EQ(click_button(session, "Install New Version"), "clicked");
  ASSERT_EQ(press_pointer(session, "[aria-label='Houdini builds'] button", "Install"), "pressed");
}

} // namespace

TEST_F(ProgramUi, TheInstalledTabListsHoudiniBuildsAndUninstallsOne) {
  fakes::FakeCloud cloud;
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada"})");
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path opt = home_.path() / "opt";
  env_.set("BF_HOUDINI_INSTALL_ROOT", opt.string());
  env_.set("BF_SIDEFX_LAUNCHER_CLI", (home_.path() / "no-launcher").string());
  write_credentials(home_.path());
  const fs::path ours = home_.path() / ".brackenfold/houdini/hfs20.5.410";
  make_tree(ours, "20.5.410");
  make_tree(opt / "hfs19.5.9", "19.5.9");

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Installed"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 20.5.410")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini 19.5.9")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows(fs::canonical(ours).string())), "shown");

  const auto uninstall = [&] {
    ASSERT_EQ(press_pointer(*session, "button[aria-label^='Actions for Houdini 20.5.410']"),
              "pressed");
    ASSERT_EQ(press_pointer(*session, "[role=menuitem]", "Uninstall"), "pressed");
    ASSERT_EQ(wait_until(*session, page_shows("This will permanently delete the installation at")),
              "shown");
    ASSERT_EQ(press_pointer(*session, "[role=alertdialog] button", "Uninstall"), "pressed");
  };
  // A Houdini the program does not follow runs from the build: the uninstall is refused,
  // naming it, and nothing is removed.
  {
    fakes::ProgramInFolder houdini(ours / "bin" / "houdini-bin");
    uninstall();
    EXPECT_EQ(wait_until(*session, page_shows("Cannot uninstall " + fs::canonical(ours).string() +
                                              ": its files are in use by process " +
                                              std::to_string(houdini.pid()) +
                                              " (houdini-bin). Quit it and try again.")),
              "shown");
    EXPECT_TRUE(fs::exists(ours / "bin" / "houdini"));
    EXPECT_EQ(wait_until(*session, page_shows("Houdini 20.5.410")), "shown");
  }
  // Tried again once it has quit: the success takes the failure's place in the status bar.
  uninstall();
  EXPECT_EQ(wait_until(*session, "(() => { const t = document.querySelector("
                                 "'[data-testid=status-toast]'); return t && t.dataset.type ==="
                                 " 'success' && t.textContent.trim() === 'Uninstalled Houdini"
                                 " 20.5.410' && 'replaced'; })()"),
            "replaced");
  // Neither the build's row nor the failure that named its folder is left.
  EXPECT_EQ(wait_until(*session, "!document.body.innerText.includes(" +
                                     Json(fs::canonical(home_.path()).string() +
                                          "/.brackenfold/houdini/hfs20.5.410")
                                         .dump() +
                                     ") && 'gone'"),
            "gone");
  EXPECT_FALSE(fs::exists(ours));
  EXPECT_TRUE(fs::exists(opt / "hfs19.5.9"));
}

TEST_F(ProgramUi, ABuildSideFxDoesNotOfferIsNotOfferedForInstall) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"410", "gold"}}}});
  cloud.answer("/v1/user/team-projects", 200, R"({"projects":[]})");
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada"})");
  // Pinned on another machine to a build SideFX no longer lists.
  service.add({{"id", "old-1"},
               {"name", "Old"},
               {"houdiniVersion", "20.5.350"},
               {"includeDefaultPackage", false}});
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  env_.set("BF_HOUDINI_INSTALL_ROOT", (home_.path() / "opt").string());
  write_credentials(home_.path());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, "(() => { const c = document.querySelector("
                                 "'[data-project-card][aria-label=\"Old\"]'); if (!c) return;"
                                 " c.click(); return 'opened'; })()"),
            "opened");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 20.5.350 isn't installed on this machine, "
                                            "and SideFX offers no download of it")),
            "shown");
  EXPECT_EQ(session->run("done(document.querySelector("
                         "'[data-testid=houdini-not-installed] button') === null)"),
            true);
  ASSERT_EQ(choose(*session, "Houdini build", "410"), "chosen");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 20.5.410 isn't installed on this machine.")),
            "shown");
  EXPECT_EQ(wait_until(*session, "document.querySelector('[data-testid=houdini-not-installed]"
                                 " button')?.textContent === 'Install' && 'offered'"),
            "offered");
}

TEST_F(ProgramUi, AProjectIsPreparedItsBuildChangedInTheEditorAndTheOldBuildCleanedUp) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"415", "daily"}, {"410", "gold"}}}, {"21.0", {{"440", "gold"}}}});
  sidefx.publish_installer("20.5", "410");
  sidefx.publish_installer("21.0", "440");
  // No team projects: every project's use of a build is known, so clean-up may be offered.
  cloud.answer("/v1/user/team-projects", 200, R"({"projects":[]})");
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada"})");
  service.add({{"id", "shot-1"},
               {"name", "Shot"},
               {"houdiniVersion", "21.0.440"},
               {"includeDefaultPackage", false}});
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path opt = home_.path() / "opt";
  env_.set("BF_HOUDINI_INSTALL_ROOT", opt.string());
  env_.set("BF_SIDEFX_LAUNCHER_CLI", (home_.path() / "no-launcher").string());
  write_credentials(home_.path());
  // A build the user installed by hand, which no project uses either.
  make_tree(opt / "hfs19.5.9", "19.5.9");
  const fs::path ours = home_.path() / ".brackenfold/houdini";

  auto session = open();
  ASSERT_TRUE(session);

  // The card of a project whose build is missing offers to prepare it; the status bar and the
  // card's second line follow the preparation's steps.
  ASSERT_EQ(wait_until(*session, "document.querySelector('[data-project-card][aria-label=\"Shot\"]"
                                 " button[aria-label=\"Download and prepare\"]') && 'offered'"),
            "offered");
  ASSERT_EQ(
      session->run("window.__seen = new Set(); const note = () => {"
                   " const s = document.querySelector('[data-testid=launch-progress]');"
                   " if (s) window.__seen.add('status: ' + s.getAttribute('title'));"
                   " const c = document.querySelector('[data-project-card][aria-label=\"Shot\"]');"
                   " if (c) window.__seen.add('card: ' + c.innerText); };"
                   " new MutationObserver(note).observe(document.body, {subtree: true,"
                   " childList: true, characterData: true, attributes: true});"
                   " done('watching')"),
      "watching");
  ASSERT_EQ(press_pointer(*session, "button[aria-label='Download and prepare']"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Project prepared")), "shown");
  const auto seen = session->run("done([...window.__seen])");
  const auto saw = [&](const std::string& where, const std::string& text) {
    return std::any_of(seen.begin(), seen.end(), [&](const Json& line) {
      const auto seen_line = line.get<std::string>();
      return seen_line.starts_with(where) && seen_line.find(text) != std::string::npos;
    });
  };
  // Steps that follow each other quickly may share one paint; the installer's step lasts.
  std::string install_step;
  for (const auto& line : seen) {
    const auto text = line.get<std::string>();
    if (text.starts_with("status: Shot: ") && text.ends_with(" (3/6)"))
      install_step = text.substr(14, text.size() - 14 - 6);
  }
  ASSERT_FALSE(install_step.empty()) << seen.dump();
  EXPECT_TRUE(saw("card: ", "\n" + install_step + "\n")) << seen.dump();
  EXPECT_TRUE(saw("status: ", "Shot: Checking... (1/6)")) << seen.dump();
  EXPECT_TRUE(fs::exists(ours / "hfs21.0.440/bin/houdini"));
  EXPECT_EQ(wait_until(*session, "!document.querySelector('button[aria-label=\"Download and"
                                 " prepare\"]') && 'ready'"),
            "ready");

  ASSERT_EQ(wait_until(*session, "(() => { const c = document.querySelector("
                                 "'[data-project-card][aria-label=\"Shot\"]'); if (!c) return;"
                                 " c.click(); return 'opened'; })()"),
            "opened");
  // Another version takes its production build; another build of it is a second pick.
  ASSERT_EQ(choose(*session, "Houdini version", "20.5"), "chosen");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 20.5.410 isn't installed on this machine.")),
            "shown");
  ASSERT_EQ(choose(*session, "Houdini build", "415"), "chosen");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 20.5.415 isn't installed on this machine.")),
            "shown");
  ASSERT_EQ(choose(*session, "Houdini build", "410"), "chosen");

  // The not-installed line's Install opens the dialog on this version's builds.
  ASSERT_EQ(press_pointer(*session, "[data-testid=houdini-not-installed] button", "Install"),
            "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Download a Houdini build from SideFX")), "shown");
  ASSERT_EQ(wait_until(*session, "(() => { const row = [...document.querySelectorAll("
                                 "'[role=dialog] [role=listitem]')].find(r => r.innerText"
                                 ".includes('Houdini 20.5.410')); const b = row &&"
                                 " row.querySelector('button'); if (!b) return; b.click();"
                                 " return 'pressed'; })()"),
            "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini installed successfully!")), "shown");
  ASSERT_EQ(press_pointer(*session, "[role=dialog] button", "Done"), "pressed");
  EXPECT_EQ(wait_until(*session, "!document.querySelector('[data-testid=houdini-not-installed]')"
                                 " && 'installed'"),
            "installed");
  EXPECT_TRUE(fs::exists(ours / "hfs20.5.410/bin/houdini"));

  // The project keeps the installed build.
  ASSERT_EQ(press_pointer(*session, "button[aria-label='Back to projects']"), "pressed");
  ASSERT_TRUE(eventually([&] {
    const auto stored = service.stored();
    return stored.size() == 1 && stored[0].value("houdiniVersion", "") == "20.5.410";
  }));
  // The "Installed" tab names the project that uses the new build.
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Installed"), "pressed");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini 20.5.410")), "shown");
  EXPECT_EQ(wait_until(*session,
                       "[...document.querySelectorAll('p')].some(p => p.innerText"
                       ".includes('Used by:') && p.innerText.includes('Shot')) && 'shown'"),
            "shown");

  // The build the project left is unused; clean-up removes it, and never the one the user
  // installed by hand.
  ASSERT_EQ(press_pointer(*session, "button", "Clean up"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Clean up unused resources?")), "shown");
  const auto listed = session->run("done(document.querySelector('[role=dialog]').innerText)");
  EXPECT_NE(listed.dump().find("Houdini Installations (1)"), std::string::npos) << listed;
  EXPECT_NE(listed.dump().find("Houdini 21.0.440"), std::string::npos) << listed;
  EXPECT_EQ(listed.dump().find("19.5.9"), std::string::npos) << listed;
  ASSERT_EQ(press_pointer(*session, "[role=dialog] button", "Clean up"), "pressed");
  EXPECT_EQ(wait_until(*session, page_shows("✓ Houdini 21.0.440")), "shown");
  EXPECT_EQ(wait_until(*session, "!document.querySelector('[role=dialog]') && 'closed'"), "closed");
  EXPECT_FALSE(fs::exists(ours / "hfs21.0.440"));
  EXPECT_TRUE(fs::exists(ours / "hfs20.5.410/bin/houdini"));
  EXPECT_TRUE(fs::exists(opt / "hfs19.5.9"));
  EXPECT_EQ(wait_until(*session, "!document.body.innerText.includes('Houdini 21.0.440') && 'gone'"),
            "gone");
}

// A download the user cancels in the "Install Houdini" dialog is told as cancelled, never as an
// install that failed, and the dialog offers the builds again.
TEST_F(ProgramUi, ADownloadTheUserCancelsReadsAsCancelled) {
  fakes::FakeCloud cloud;
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"410", "gold"}}}});
  // Long enough to be cancelled: a megabyte, 16 KB a quarter second.
  sidefx.trickle(16 * 1024, std::chrono::milliseconds(250), 1 << 20);
  sidefx.publish_installer("20.5", "410");
  sign_in_without_launcher(cloud, env_, home_.path());

  auto session = open();
  ASSERT_TRUE(session);
  // Every notification the status bar shows from here on.
  ASSERT_EQ(session->run("const shown = () => document.querySelector("
                         "'[data-testid=status-toast] .truncate')?.textContent;"
                         " window.__toasts = []; new MutationObserver(() => { const m = shown();"
                         " if (m && window.__toasts.at(-1) !== m) window.__toasts.push(m); })"
                         ".observe(document.body, {subtree: true, childList: true,"
                         " characterData: true}); done('watching')"),
            "watching");
  install_the_offered_build(*session);
  ASSERT_EQ(click_button(*session, "Cancel Download"), "clicked");
  EXPECT_EQ(wait_until(*session, "window.__toasts.includes('Houdini download cancelled')"
                                 " && 'told'"),
            "told");
  EXPECT_EQ(wait_until(*session, "document.querySelector('[aria-label=\"Houdini builds\"]"
                                 " button') && 'offered'"),
            "offered")
      << "the builds are offered again";
  const auto toasts = session->run("done(window.__toasts)");
  EXPECT_EQ(session->run("done(window.__toasts.some((t) => /fail/i.test(t)))"), Json(false))
      << toasts.dump();
  EXPECT_FALSE(fs::exists(home_.path() / ".brackenfold/houdini/hfs20.5.410"));
}

// A broken install of the build is offered for install again; while a Houdini the program does
// not follow runs from it, the installer refuses, naming the process, and the folder stays.
TEST_F(ProgramUi, AnInstallOverABuildAProgramRunsFromIsRefusedNamingIt) {
  fakes::FakeCloud cloud;
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"410", "gold"}}}});
  sidefx.publish_installer("20.5", "410");
  sign_in_without_launcher(cloud, env_, home_.path());
  // No version header: not a valid install, so the dialog offers the build.
  const fs::path broken = home_.path() / ".brackenfold/houdini/hfs20.5.410";
  fakes::ProgramInFolder houdini(broken / "bin" / "houdini-bin");

  auto session = open();
  ASSERT_TRUE(session);
  install_the_offered_build(*session);
  EXPECT_EQ(wait_until(*session, page_shows("Cannot install Houdini 20.5.410 over " +
                                            broken.string() + ": its files are in use by process " +
                                            std::to_string(houdini.pid()) +
                                            " (houdini-bin). Quit it and try again.")),
            "shown");
  EXPECT_FALSE(fs::exists(broken / "toolkit"));
  EXPECT_EQ(std::distance(fs::directory_iterator(broken / "bin"), fs::directory_iterator()), 1);
}

} // namespace houdini_ui_test
