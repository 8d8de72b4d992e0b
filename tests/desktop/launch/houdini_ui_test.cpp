// Houdini builds in the real program, through its own pages: the "Installed" tab lists the
// builds that discovery finds (the host root moved to a folder of the test, and the app's own
// install folder) and uninstalls one from its menu; the project editor's version menus offer
// SideFX's builds and install a missing one through the "Install Houdini" dialog.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/files.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>

using namespace program_ui;

namespace {

void make_tree(const fs::path& root, const std::string& version) {
  fs::create_directories(root / "bin");
  fs::create_directories(root / "toolkit/include/SYS");
  std::ofstream(root / "bin/houdini") << "#!/bin/sh\n";
  std::ofstream(root / "toolkit/include/SYS/SYS_Version.h")
      << "#define SYS_VERSION_FULL \"" << version << "\"\n";
}

// A stored sign-in, as a finished browser sign-in leaves it.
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

  ASSERT_EQ(press_pointer(*session, "button[aria-label^='Actions for Houdini 20.5.410']"),
            "pressed");
  ASSERT_EQ(press_pointer(*session, "[role=menuitem]", "Uninstall"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("This will permanently delete the installation at")),
            "shown");
  ASSERT_EQ(press_pointer(*session, "[role=alertdialog] button", "Uninstall"), "pressed");
  EXPECT_EQ(wait_until(*session, "!document.body.innerText.includes('Houdini 20.5.410') && 'gone'"),
            "gone");
  EXPECT_FALSE(fs::exists(ours));
  EXPECT_TRUE(fs::exists(opt / "hfs19.5.9"));
}

TEST_F(ProgramUi, TheEditorsVersionMenusInstallAMissingBuild) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"415", "daily"}, {"410", "gold"}}}, {"21.0", {{"440", "gold"}}}});
  sidefx.publish_installer("20.5", "410");
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada"})");
  service.add({{"id", "shot-1"},
               {"name", "Shot"},
               {"houdiniVersion", "21.0.440"},
               {"includeDefaultPackage", false}});
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  env_.set("BF_HOUDINI_INSTALL_ROOT", (home_.path() / "opt").string());
  env_.set("BF_SIDEFX_LAUNCHER_CLI", (home_.path() / "no-launcher").string());
  write_credentials(home_.path());

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(wait_until(*session, "(() => { const c = document.querySelector("
                                 "'[data-project-card][aria-label=\"Shot\"]'); if (!c) return;"
                                 " c.click(); return 'opened'; })()"),
            "opened");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 21.0.440 isn't installed on this machine.")),
            "shown");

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
  EXPECT_TRUE(fs::exists(home_.path() / ".brackenfold/houdini/hfs20.5.410/bin/houdini"));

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
}
