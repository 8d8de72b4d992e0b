// A project's packages in the real program, against the fake cloud and its package registry:
// add packages from the picker, read the compatibility note of one that does not suit the
// project's Houdini, set a package variable, see a developer link's badge, then, once the
// project's Houdini is installed, run a package's scripts from the project card, one to its end
// and one cancelled.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/package_folders.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>

namespace packages_flow_ui_test {

using namespace program_ui;

namespace {

// Types into the input found by `selector` as React sees typing.
std::string type_into(webview_test::WebDriverSession& session, const std::string& selector,
                      const std::string& text) {
  return wait_until(session, "(() => { const i = document.querySelector(" + Json(selector).dump() +
                                 "); if (!i) return; Object.getOwnPropertyDescriptor("
                                 "HTMLInputElement.prototype, 'value').set.call(i, " +
                                 Json(text).dump() +
                                 "); i.dispatchEvent(new Event('input', {bubbles: true}));"
                                 " return 'typed'; })()");
}

std::string card(const std::string& name) {
  return "document.querySelector('[data-project-card][aria-label=" + Json(name).dump() + "]')";
}

std::string open_card(webview_test::WebDriverSession& session, const std::string& name) {
  return wait_until(session, "(() => { const c = " + card(name) +
                                 "; if (!c) return; c.click(); return 'opened'; })()");
}

std::string open_menu_of(webview_test::WebDriverSession& session, const std::string& name) {
  return wait_until(session, "(() => { const c = " + card(name) +
                                 "; if (!c) return; c.dispatchEvent(new MouseEvent('contextmenu',"
                                 " {bubbles: true, cancelable: true})); return 'opened'; })()");
}

// The block of one package in the editor.
std::string package_block(const std::string& path) {
  return "document.querySelector('[data-package=" + Json(path).dump() + "]')";
}

// A Houdini build as its installer leaves it: the program and the version header.
void install_houdini(const fs::path& root, const std::string& version) {
  fakes::write_text(root / "bin/houdini", "#!/bin/sh\n");
  fakes::write_text(root / "toolkit/include/SYS/SYS_Version.h",
                    "#define SYS_VERSION_FULL \"" + version + "\"\n");
}

std::string library_item(const std::string& path, const std::string& title) {
  return Json{{"path", path},
              {"packageTitle", title},
              {"creatorName", "Acme"},
              {"licenseType", "FREE"},
              {"purchasedAt", "2026-11-01T00:00:00Z"},
              {"isCreatorOwned", false},
              {"thumbnailUrl", nullptr}}
      .dump();
}

// The tools package: a variable of its own and two scripts, one quick and one that waits.
const std::string kToolsManifest = "[package]\npath = 'acme/tools'\nname = 'Tools'\n"
                                   "version = '1.0.0'\n\n[runtime]\n"
                                   "TOOLS_HOME = { method = 'set', value = '' }\n\n[scripts]\n"
                                   "hello = { cmd = 'sleep 0.5', label = 'Say hello' }\n"
                                   "long = { cmd = 'sleep 60', label = 'Long job' }\n";

} // namespace

TEST_F(ProgramUi, ProjectPackagesFromThePickerToTheirScripts) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada"})");
  cloud.answer("/v1/user/library", 200,
               R"({"licenses":[)" + library_item("acme/tools", "Tools") + "," +
                   library_item("acme/legacy", "Legacy Kit") + "]}");
  cloud.answer("/v1/registry/packages/acme/tools", 200,
               R"({"versions":[)" + fakes::FakeRegistry::entry("acme/tools", "1.0.0") + "]}");
  cloud.answer(
      "/v1/registry/packages/acme/legacy", 200,
      R"({"versions":[)" +
          fakes::FakeRegistry::entry("acme/legacy", "2.0.0", R"("houdini_compat":">=20.5, <21")") +
          "]}");
  // The editor's version menus read SideFX's catalogue.
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"21.0", {{"440"}}}});
  service.add({{"id", "shot-1"},
               {"name", "Shot"},
               {"houdiniVersion", "21.0.440"},
               {"includeDefaultPackage", false}});
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path opt = home_.path() / "opt";
  env_.set("BF_HOUDINI_INSTALL_ROOT", opt.string());
  write_credentials(home_.path());
  // Both packages are in the store already, as an earlier sync leaves them.
  fakes::write_text(home_.path() / ".zel/packages/tools@1.0.0/zel.toml", kToolsManifest);
  fakes::write_text(home_.path() / ".zel/packages/legacy@2.0.0/zel.toml",
                    fakes::manifest_text("acme/legacy", "2.0.0"));

  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(open_card(*session, "Shot"), "opened");
  ASSERT_EQ(wait_until(*session, page_shows("Edit Project")), "shown");

  // Both packages from the picker, found through its filter.
  for (const std::string title : {"Tools", "Legacy Kit"}) {
    ASSERT_EQ(click_control(*session, "Add Packages"), "clicked");
    ASSERT_EQ(type_into(*session, "input[placeholder='Filter packages...']", title.substr(0, 4)),
              "typed");
    ASSERT_EQ(wait_until(*session, page_shows("Add Selected")), "shown");
    ASSERT_EQ(click_control(*session, title), "clicked");
    ASSERT_EQ(click_control(*session, title == "Tools" ? "Add Selected (1)" : "Add Selected (2)"),
              "clicked");
  }
  ASSERT_EQ(wait_until(*session, package_block("acme/legacy") + " && 'listed'"), "listed");

  // The project's Houdini 21.0 is outside what the legacy package allows.
  EXPECT_EQ(wait_until(*session, package_block("acme/legacy") +
                                     ".innerText.includes('Package requires Houdini >=20.5, <21')"
                                     " && 'shown'"),
            "shown");
  EXPECT_EQ(wait_until(*session, package_block("acme/tools") +
                                     ".innerText.includes('Package requires') ? undefined : 'ok'"),
            "ok");

  // The tools package's variable, once discovery has read it.
  ASSERT_EQ(type_into(*session, "input[aria-label='Value of TOOLS_HOME']", "/studio/tools"),
            "typed");
  ASSERT_EQ(click_control(*session, "Back to projects"), "clicked");
  ASSERT_TRUE(eventually([&] {
    const auto stored = service.stored();
    return stored.size() == 1 &&
           stored[0].value("envVars", Json::object()).value("TOOLS_HOME", "") == "/studio/tools";
  })) << "the edit is saved and pushed";
  EXPECT_EQ(service.stored()[0]["packageIds"], Json::array({"acme/tools", "acme/legacy"}));

  // A working copy linked in place of the published tools package, once the list is back.
  const std::string id = wait_until(*session, card("Shot") + "?.getAttribute('data-project-card')");
  const fs::path working = home_.path() / "work/tools";
  fakes::write_text(working / "zel.toml", kToolsManifest);
  const Json linked = session->invoke(
      "add_dev_package", {{"name", "acme/tools"}, {"path", working.string()}, {"targetId", id}});
  ASSERT_EQ(linked.value("ok", false), true) << linked.dump();
  ASSERT_EQ(open_card(*session, "Shot"), "opened");
  EXPECT_EQ(wait_until(*session, package_block("acme/tools") +
                                     ".innerText.includes('Dev Override') && 'badge'"),
            "badge");
  EXPECT_EQ(wait_until(*session, package_block("acme/legacy") +
                                     ".innerText.includes('Dev Override') ? undefined : 'none'"),
            "none");
  ASSERT_EQ(click_control(*session, "Back to projects"), "clicked");

  // The project's installed tools package offers its scripts in the card's menu, once the
  // project's Houdini is there to run them in.
  fakes::write_text(home_.path() / ".brackenfold/projects" / id / ".zel/packages/acme.tools.json",
                    "{}");
  ASSERT_EQ(open_menu_of(*session, "Shot"), "opened");
  const std::string menu = "document.querySelector('[role=menu]')";
  ASSERT_EQ(wait_until(*session, menu + " && " + menu + ".innerText.includes('Delete') && 'menu'"),
            "menu");
  EXPECT_EQ(session->run("const t = " + menu +
                         ".innerText; done(['Scripts', 'Loading...', 'No scripts defined',"
                         " 'Say hello'].every(s => !t.includes(s)))"),
            true)
      << "no scripts before the project's Houdini is installed";
  session->run("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape',"
               " bubbles: true})); done(true)");
  ASSERT_EQ(wait_until(*session, "!" + menu + " && 'closed'"), "closed");
  install_houdini(opt / "hfs21.0.440", "21.0.440");
  // The Installed tab scans for builds when it is shown.
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Installed"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Houdini 21.0.440")), "shown");
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Projects"), "pressed");
  ASSERT_EQ(open_menu_of(*session, "Shot"), "opened");
  ASSERT_EQ(click_control(*session, "Say hello"), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Script 'hello' completed")), "shown");

  ASSERT_EQ(open_menu_of(*session, "Shot"), "opened");
  ASSERT_EQ(click_control(*session, "Long job"), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Running script 'long'")), "shown");
  ASSERT_EQ(open_menu_of(*session, "Shot"), "opened");
  ASSERT_EQ(click_control(*session, "Cancel Long job"), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Script 'long' cancelled")), "shown");
}

} // namespace packages_flow_ui_test
