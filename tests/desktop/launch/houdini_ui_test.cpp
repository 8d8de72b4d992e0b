// Houdini builds in the real program, through its own pages: the "Installed" tab lists the
// builds that discovery finds (the host root moved to a folder of the test, and the app's own
// install folder) and uninstalls one from its menu.
#include "fakes/fake_cloud.hpp"
#include "fakes/files.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>

using namespace program_ui;

namespace {

std::string wait_until(webview_test::WebDriverSession& session, const std::string& condition) {
  const auto value =
      session.run("const t0 = Date.now(); const poll = () => { let v; try { v = (" + condition +
                  "); } catch (e) { v = undefined; } if (v) done(String(v));"
                  " else if (Date.now() - t0 > 15000) done('timeout');"
                  " else setTimeout(poll, 50); }; poll();");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string page_shows(const std::string& text) {
  return "document.body.innerText.includes(" + Json(text).dump() + ") && 'shown'";
}

// Presses the first element matching `selector` (whose text is `label` when given) as a mouse
// does: menus open on the press, buttons act on the click.
std::string press(webview_test::WebDriverSession& session, const std::string& selector,
                  const std::string& label = "") {
  return wait_until(
      session, "(() => { const e = [...document.querySelectorAll(" + Json(selector).dump() +
                   ")].find(e => " + Json(label).dump() +
                   " === '' || e.textContent.trim() === " + Json(label).dump() +
                   "); if (!e) return; const o = {bubbles: true, button: 0, pointerType: 'mouse'};"
                   " e.dispatchEvent(new PointerEvent('pointerdown', o));"
                   " e.dispatchEvent(new PointerEvent('pointerup', o)); e.click();"
                   " return 'pressed'; })()");
}

void make_tree(const fs::path& root, const std::string& version) {
  fs::create_directories(root / "bin");
  fs::create_directories(root / "toolkit/include/SYS");
  std::ofstream(root / "bin/houdini") << "#!/bin/sh\n";
  std::ofstream(root / "toolkit/include/SYS/SYS_Version.h")
      << "#define SYS_VERSION_FULL \"" << version << "\"\n";
}

// A stored sign-in, as a finished browser sign-in leaves it.
void write_credentials(const fs::path& home) {
  const fs::path folder = home / ".brackenfold";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  std::ofstream(folder / "credentials.json")
      << R"({"accessToken":"acc-1","refreshToken":"ref-1","expiresAt":4102444800,)"
         R"("tokenType":"Bearer","user":{"id":"u-7","email":"ada@example.com","username":"ada.l"}})";
  fs::permissions(folder / "credentials.json", fs::perms::owner_read | fs::perms::owner_write);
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
  ASSERT_EQ(press(*session, "[role=tab]", "Installed"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 20.5.410")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini 19.5.9")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows(fs::canonical(ours).string())), "shown");

  ASSERT_EQ(press(*session, "button[aria-label^='Actions for Houdini 20.5.410']"), "pressed");
  ASSERT_EQ(press(*session, "[role=menuitem]", "Uninstall"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("This will permanently delete the installation at")),
            "shown");
  ASSERT_EQ(press(*session, "[role=alertdialog] button", "Uninstall"), "pressed");
  EXPECT_EQ(wait_until(*session, "!document.body.innerText.includes('Houdini 20.5.410') && 'gone'"),
            "gone");
  EXPECT_FALSE(fs::exists(ours));
  EXPECT_TRUE(fs::exists(opt / "hfs19.5.9"));
}
