// A user's projects from start to finish in the real program, against the fake cloud service:
// sign in, create projects, edit one (name, Houdini version, a package), reorder by dragging,
// delete one, give one a banner through the system's file chooser and the cropper; reopen the
// program, find the edits and drop a splash picture from the desktop on the editor; then a
// second profile signed in as the same user pulls them. Opening a project by itself saves nothing.
#include "base/crypto/base64.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/fake_registry.hpp"
#include "fakes/fake_sidefx.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/test_time.hpp"
#include "program_ui_fixture.hpp"
#include "x_keyboard.hpp"

#include <algorithm>
#include <fstream>

namespace projects_flow_ui_test {

using namespace program_ui;

namespace {

std::string wait_until(webview_test::WebDriverSession& session, const std::string& condition) {
  const auto value =
      session.run("const t0 = Date.now(); const poll = () => { let v; try { v = (" + condition +
                  "); } catch (e) { v = undefined; } if (v) done(String(v));"
                  " else if (Date.now() - t0 > " +
                  std::to_string(fakes::scaled(std::chrono::seconds(15)).count()) +
                  ") done('timeout: ' +"
                  " document.body.innerText.slice(0, 400));"
                  " else setTimeout(poll, 50); }; poll();");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string page_shows(const std::string& text) {
  return "document.body.innerText.includes(" + Json(text).dump() + ") && 'shown'";
}

std::string page_lacks(const std::string& text) {
  return "!document.body.innerText.includes(" + Json(text).dump() + ") && 'gone'";
}

std::string click_button(webview_test::WebDriverSession& session, const std::string& label) {
  return wait_until(
      session,
      "(() => { const b = [...document.querySelectorAll("
      "'button,[role=menuitem],input[type=checkbox]')].find(b => (b.textContent.trim() === " +
          Json(label).dump() + " || b.getAttribute('aria-label') === " + Json(label).dump() +
          ") && !b.disabled); if (b) { b.click(); return 'clicked'; } })()");
}

// Types into the input with this placeholder (the n-th one) as React sees typing.
std::string type_into(webview_test::WebDriverSession& session, const std::string& placeholder,
                      const std::string& text, int nth = 0) {
  return wait_until(
      session, "(() => { const i = [...document.querySelectorAll('input')].filter(i => "
               "i.placeholder === " +
                   Json(placeholder).dump() + ")[" + std::to_string(nth) +
                   "]; if (!i) return; const set = Object.getOwnPropertyDescriptor("
                   "HTMLInputElement.prototype, 'value').set; set.call(i, " +
                   Json(text).dump() +
                   "); i.dispatchEvent(new Event('input', {bubbles: true})); return 'typed'; })()");
}

// Chooses an entry of the menu with this label as a user's pick does.
std::string choose(webview_test::WebDriverSession& session, const std::string& label,
                   const std::string& value) {
  return wait_until(
      session, "(() => { const s = document.querySelector('select[aria-label=' + " +
                   Json(Json(label).dump()).dump() +
                   " + ']'); if (!s || ![...s.options].some(o "
                   "=> o.value === " +
                   Json(value).dump() +
                   ")) return; Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "
                   "'value').set.call(s, " +
                   Json(value).dump() +
                   "); s.dispatchEvent(new Event('change', {bubbles: true})); return 'chosen'; "
                   "})()");
}

// Presses the element as a mouse does: menus open on the press.
std::string press(webview_test::WebDriverSession& session, const std::string& selector) {
  return wait_until(session, "(() => { const e = document.querySelector(" + Json(selector).dump() +
                                 "); if (!e) return; const o = {bubbles: true, button: 0,"
                                 " pointerType: 'mouse'}; e.dispatchEvent(new PointerEvent("
                                 "'pointerdown', o)); e.dispatchEvent(new PointerEvent('pointerup',"
                                 " o)); return 'pressed'; })()");
}

std::string card(const std::string& name) {
  return "document.querySelector('[data-project-card][aria-label=" + Json(name).dump() + "]')";
}

// The names of the cards, top to bottom.
std::string card_names(webview_test::WebDriverSession& session) {
  return session
      .run("done([...document.querySelectorAll('[data-project-card]')]"
           ".map(c => c.getAttribute('aria-label')).join(','))")
      .get<std::string>();
}

// Drags the grip of one card onto another with the pointer, as a person would.
bool drag_card(webview_test::WebDriverSession& session, const std::string& from,
               const std::string& to) {
  const Json points =
      session.run("const h = " + card(from) +
                  ".querySelector('[aria-label=\"Reorder project\"]')"
                  ".getBoundingClientRect(); const t = " +
                  card(to) +
                  ".getBoundingClientRect();"
                  " done([Math.round(h.x + h.width / 2), Math.round(h.y + h.height / 2),"
                  " Math.round(t.y + t.height / 2)]);");
  if (!points.is_array())
    return false;
  const int x = points[0];
  const int y = points[1];
  const int target = points[2];
  Json steps = Json::array();
  steps.push_back({{"type", "pointerMove"}, {"x", x}, {"y", y}, {"origin", "viewport"}});
  steps.push_back({{"type", "pointerDown"}, {"button", 0}});
  for (int i = 1; i <= 10; ++i)
    steps.push_back({{"type", "pointerMove"},
                     {"duration", 30},
                     {"x", x},
                     {"y", y + (target - y) * i / 10 + (target < y ? -4 : 4)},
                     {"origin", "viewport"}});
  steps.push_back({{"type", "pause"}, {"duration", 200}});
  steps.push_back({{"type", "pointerUp"}, {"button", 0}});
  const Json body{{"actions", Json::array({{{"type", "pointer"},
                                            {"id", "mouse"},
                                            {"parameters", {{"pointerType", "mouse"}}},
                                            {"actions", steps}}})}};
  return session.call("POST", "/actions", &body).status == 200;
}

std::string open_menu_of(webview_test::WebDriverSession& session, const std::string& name) {
  return wait_until(session, "(() => { const c = " + card(name) +
                                 "; if (!c) return; c.dispatchEvent(new MouseEvent('contextmenu',"
                                 " {bubbles: true, cancelable: true})); return 'opened'; })()");
}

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

std::vector<fakes::LoggedRequest> calls(const fakes::FakeCloud& cloud, const std::string& method,
                                        const std::string& path_start) {
  std::vector<fakes::LoggedRequest> out;
  for (auto& r : cloud.requests())
    if (r.method == method && r.path.starts_with(path_start))
      out.push_back(std::move(r));
  return out;
}

// A picture of 5:1, 100 by 20 pixels.
constexpr std::string_view kPng = "iVBORw0KGgoAAAANSUhEUgAAAGQAAAAUCAIAAAD0og/"
                                  "CAAAAOElEQVR42u3QAQ0AAAgDoMcxohGNZYUHYCMBuR1KUSBLlixZ"
                                  "smQpkCVLlixZshTIkiVLlixZCnoPZNv9F/ZfV9cAAAAASUVORK5CYII=";

const std::string kUser = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";

} // namespace

TEST_F(ProgramUi, PersonalProjectsFromCreationToASecondProfile) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  // The versions the editor's menus offer.
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.0", {{"625"}}}, {"20.5", {{"410"}}}, {"21.0", {{"440"}}}});
  cloud.answer("/v1/auth/login/initiate", 200,
               R"({"authUrl":"https://sign.example/authorize?flow=1","state":"st-1"})");
  cloud.answer("/v1/auth/token", 200, fakes::FakeCloud::token_body("acc-1", "ref-1", 3600, kUser));
  // A start with a stored sign-in renews it.
  cloud.answer("/v1/auth/refresh", 200,
               fakes::FakeCloud::token_body("acc-1", "ref-1", 3600, kUser));
  cloud.guard("/v1/user/profile", "acc-1",
              R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
              R"("avatarUrl":null,"isCreator":false})");
  // The package the editor adds: in the user's library, listed by the registry, and in the
  // package store as a sync leaves it.
  cloud.answer("/v1/user/library", 200,
               R"({"licenses":[{"path":"studio/tool","packageTitle":"Tool","creatorName":"Studio",)"
               R"("licenseType":"FREE","purchasedAt":"2026-11-01T00:00:00Z",)"
               R"("isCreatorOwned":false,"thumbnailUrl":null}]})");
  cloud.answer("/v1/registry/packages/studio/tool", 200,
               R"({"versions":[)" + fakes::FakeRegistry::entry("studio/tool", "1.2.0") + "," +
                   fakes::FakeRegistry::entry("studio/tool", "1.3.0") + "]}");
  fakes::write_text(home_.path() / ".zel/packages/tool@1.2.0/zel.toml",
                    fakes::manifest_text("studio/tool", "1.2.0"));
  fakes::write_text(home_.path() / ".zel/packages/tool@1.3.0/zel.toml",
                    fakes::manifest_text("studio/tool", "1.3.0"));
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path picture = home_.path() / "banner.png";
  const auto png = base::crypto::base64_decode(kPng);
  ASSERT_TRUE(png.has_value());
  std::ofstream(picture, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  const fs::path splash = home_.path() / "splash.PNG";
  fs::copy_file(picture, splash);
  fakes::write_text(home_.path() / "anim.gif", "GIF89a");

  {
    auto session = open();
    ASSERT_TRUE(session);
    ASSERT_EQ(click_button(*session, "Sign in with Brackenfold"), "clicked");
    // The sign-in address reaches the browser once the pending sign-in is stored.
    const std::vector<std::string> opened{"xdg-open", "https://sign.example/authorize?flow=1"};
    ASSERT_TRUE(eventually([&] {
      const auto calls = tools_->calls();
      return std::find(calls.begin(), calls.end(), opened) != calls.end();
    }));
    ASSERT_EQ(run_program({"brackenfold://callback?code=c-1&state=st-1"}), 0);
    ASSERT_EQ(wait_until(*session, page_shows("No projects yet")), "shown");

    // Two new projects; the newer one goes first.
    for (const auto& [name, version] : {std::pair{"Alpha", "20.5"}, std::pair{"Beta", "20.0"}}) {
      ASSERT_EQ(click_button(*session, "New"), "clicked");
      ASSERT_EQ(wait_until(*session, page_shows("New Project")), "shown");
      ASSERT_EQ(type_into(*session, "My Project", name), "typed");
      ASSERT_EQ(choose(*session, "Houdini version", version), "chosen");
      ASSERT_EQ(click_button(*session, "Create"), "clicked");
      ASSERT_EQ(wait_until(*session, card(name) + " && 'listed'"), "listed");
    }
    EXPECT_EQ(wait_until(*session, page_shows("v20.0.625")), "shown");
    EXPECT_EQ(card_names(*session), "Beta,Alpha");
    ASSERT_TRUE(eventually([&] { return service.stored().size() == 2; }))
        << "each creation is pushed";

    // The editor: a new name, another version and a package; closing saves at once.
    ASSERT_EQ(wait_until(*session, "(() => { " + card("Alpha") + ".click(); return 'x'; })()"),
              "x");
    ASSERT_EQ(wait_until(*session, page_shows("Edit Project")), "shown");
    ASSERT_EQ(type_into(*session, "My Project", "Alpha Prime"), "typed");
    ASSERT_EQ(choose(*session, "Houdini version", "21.0"), "chosen");
    ASSERT_EQ(click_button(*session, "Add Packages"), "clicked");
    ASSERT_EQ(click_button(*session, "Tool"), "clicked");
    ASSERT_EQ(click_button(*session, "Add Selected (1)"), "clicked");
    ASSERT_EQ(press(*session, "button[aria-label='Version of studio/tool']"), "pressed");
    ASSERT_EQ(click_button(*session, "1.2.0"), "clicked");
    ASSERT_EQ(click_button(*session, "Back to projects"), "clicked");
    ASSERT_EQ(wait_until(*session, card("Alpha Prime") + " && 'listed'"), "listed");
    EXPECT_EQ(wait_until(*session, page_shows("v21.0.440")), "shown");

    // Dragging the lower card above the other.
    ASSERT_TRUE(drag_card(*session, "Alpha Prime", "Beta"));
    ASSERT_TRUE(eventually([&] { return card_names(*session) == "Alpha Prime,Beta"; }))
        << card_names(*session);

    // Deleting one, confirmed; its service copy goes too.
    ASSERT_EQ(open_menu_of(*session, "Beta"), "opened");
    ASSERT_EQ(click_button(*session, "Delete"), "clicked");
    ASSERT_EQ(wait_until(*session, page_shows("This action cannot be undone.")), "shown");
    ASSERT_EQ(wait_until(*session, "(() => { const b = [...document.querySelectorAll("
                                   "'[role=alertdialog] button')].find(b => b.textContent"
                                   ".trim() === 'Delete'); if (b) { b.click(); return 'x'; } })()"),
              "x");
    ASSERT_EQ(wait_until(*session, page_shows("Project deleted")), "shown");
    EXPECT_EQ(card_names(*session), "Alpha Prime");
    ASSERT_TRUE(eventually([&] { return !calls(cloud, "DELETE", "/v1/user/projects/").empty(); }));

    // A banner: the system's file chooser, the cropper, the upload, and the card shows it.
    ASSERT_EQ(
        wait_until(*session, "(() => { " + card("Alpha Prime") + ".click(); return 'x'; })()"),
        "x");
    ASSERT_EQ(wait_until(*session, page_shows("Add banner image")), "shown");
    const auto before = top_level_windows();
    ASSERT_EQ(click_button(*session, "Add banner image"), "clicked");
    ASSERT_TRUE(type_location_into_new_window(before, picture.string()));
    const auto cropper = window_showing(*session, "Save banner");
    ASSERT_TRUE(cropper.has_value()) << "the cropper window with the picked picture";
    const std::string main = session->current_window();
    ASSERT_TRUE(session->switch_to_window(*cropper));
    ASSERT_EQ(click_button(*session, "Save banner"), "clicked");
    ASSERT_TRUE(session->switch_to_window(main));
    ASSERT_EQ(wait_until(*session, "(() => { const i = document.querySelector("
                                   "'img[alt=\"Banner Image preview\"]'); return i &&"
                                   " i.src.startsWith('data:image/') && 'shown'; })()"),
              "shown");
    ASSERT_EQ(click_button(*session, "Back to projects"), "clicked");
    EXPECT_EQ(wait_until(*session, "(() => { const i = " + card("Alpha Prime") +
                                       "?.querySelector('img'); return i &&"
                                       " i.src.startsWith('data:image/') && 'shown'; })()"),
              "shown");
    ASSERT_TRUE(eventually([&] {
      const auto stored = service.stored();
      return stored.size() == 1 &&
             stored[0].value("bannerUrl", "").find("banners/") != std::string::npos;
    })) << "the banner is pushed";
    EXPECT_EQ(calls(cloud, "POST", "/v1/user/projects/banner-upload").size(), 1u);
    EXPECT_EQ(calls(cloud, "PUT", "/storage/banners/").size(), 1u);
    // The user quits, as the tray's Quit does, before starting the program again.
    session->run_to_the_end("window.__BF_BRIDGE__.invoke('plugin:process|exit', {code: 0});");
  }

  // The program again: the edits are there.
  {
    auto session = open();
    ASSERT_TRUE(session);
    ASSERT_EQ(wait_until(*session, card("Alpha Prime") + " && 'listed'"), "listed");
    EXPECT_EQ(wait_until(*session, page_shows("v21.0.440")), "shown");
    EXPECT_EQ(wait_until(*session, page_lacks("Beta")), "gone");
    ASSERT_EQ(
        wait_until(*session, "(() => { " + card("Alpha Prime") + ".click(); return 'x'; })()"),
        "x");
    EXPECT_EQ(wait_until(*session, "(() => { const p = document.querySelector("
                                   "'[data-package=\"studio/tool\"]'); return p &&"
                                   " p.innerText.includes('1.2.0') && 'kept'; })()"),
              "kept");

    // Files dragged from the desktop onto the splash field: the page's drag events mark the
    // field, and the window's native drop brings the paths. A GIF is no image for it; the first
    // image of the next drop, its extension in capitals, is uploaded.
    const std::string enter_splash =
        "(() => { const b = [...document.querySelectorAll('button')].find(b => b.textContent"
        ".includes('Add custom splash (using banner image)')); if (!b) return; b.dispatchEvent("
        "new DragEvent('dragenter', {bubbles: true, cancelable: true})); return 'entered'; })()";
    const auto drop = [&](const Json& paths) {
      return session->run("window.__BF_BRIDGE__.invoke('plugin:event|emit_to', {target: {kind:"
                          " 'WebviewWindow', label: 'main'}, event: 'window://drag-drop',"
                          " payload: {paths: " +
                          paths.dump() +
                          ", position: {x: 10, y: 10}}}).then(() => done('dropped'))");
    };
    ASSERT_EQ(wait_until(*session, enter_splash), "entered");
    ASSERT_EQ(wait_until(*session, page_shows("Drop image here")), "shown");
    ASSERT_EQ(drop(Json::array({(home_.path() / "anim.gif").string()})), "dropped");
    ASSERT_EQ(wait_until(*session, page_lacks("Drop image here")), "gone");
    ASSERT_EQ(wait_until(*session, enter_splash), "entered");
    ASSERT_EQ(drop(Json::array({(home_.path() / "anim.gif").string(), splash.string()})),
              "dropped");
    ASSERT_EQ(wait_until(*session, "(() => { const i = document.querySelector("
                                   "'img[alt=\"Splash Image preview\"]'); return i &&"
                                   " i.src.startsWith('data:image/') && 'shown'; })()"),
              "shown");
    EXPECT_EQ(calls(cloud, "POST", "/v1/user/projects/splash-upload").size(), 1u);
    ASSERT_EQ(click_button(*session, "Back to projects"), "clicked");
    ASSERT_TRUE(eventually([&] {
      const auto stored = service.stored();
      return stored.size() == 1 &&
             stored[0].value("splashUrl", "").find("splashes/") != std::string::npos;
    })) << "the splash is pushed";
    // The user quits, as the tray's Quit does, before starting the program again.
    session->run_to_the_end("window.__BF_BRIDGE__.invoke('plugin:process|exit', {code: 0});");
  }
  const auto pushed = service.stored();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0]["name"], "Alpha Prime");
  EXPECT_EQ(pushed[0]["houdiniVersion"], "21.0.440");
  EXPECT_EQ(pushed[0]["packageIds"], Json::array({"studio/tool@1.2.0"}));

  // A second profile signed in as the same user pulls the same projects, banner included.
  const fs::path second = home_.path() / "second-profile";
  fs::create_directories(second / ".brackenfold");
  std::ofstream(second / ".brackenfold" / "credentials.json")
      << R"({"accessToken":"acc-1","refreshToken":"ref-1","expiresAt":4102444800,)"
      << R"("tokenType":"Bearer","user":)" << kUser << "}";
  env_.set("HOME", second.string());
  env_.set("XDG_CONFIG_HOME", (second / ".config").string());
  env_.set("XDG_DATA_HOME", (second / ".local/share").string());
  {
    auto session = open();
    ASSERT_TRUE(session);
    ASSERT_EQ(wait_until(*session, card("Alpha Prime") + " && 'listed'"), "listed");
    EXPECT_EQ(wait_until(*session, page_shows("v21.0.440")), "shown");
    EXPECT_EQ(wait_until(*session, "(() => { const i = " + card("Alpha Prime") +
                                       "?.querySelector('img'); return i &&"
                                       " i.src.startsWith('data:image/') && 'shown'; })()"),
              "shown");
  }
  EXPECT_FALSE(calls(cloud, "GET", "/v1/user/projects/banner-download").empty());
}

// A project pinned to a version without its build is ready on any installed build of that
// version; the editor shows it with a build filled in, but opening and closing it changes
// nothing: the project keeps its version and stays ready.
TEST_F(ProgramUi, OpeningAProjectInTheEditorSavesNothing) {
  fakes::FakeCloud cloud;
  fakes::FakeProjectService service(cloud);
  fakes::FakeSideFx sidefx(cloud);
  sidefx.list({{"20.5", {{"410"}}}});
  cloud.answer("/v1/auth/refresh", 200,
               fakes::FakeCloud::token_body("acc-1", "ref-1", 3600, kUser));
  cloud.guard("/v1/user/profile", "acc-1",
              R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada"})");
  service.add({{"id", "shot-1"},
               {"name", "Shot"},
               {"houdiniVersion", "20.5"},
               {"includeDefaultPackage", false}});
  const fs::path opt = home_.path() / "opt";
  fakes::write_text(opt / "hfs20.5.300/bin/houdini", "#!/bin/sh\n");
  fakes::write_text(opt / "hfs20.5.300/toolkit/include/SYS/SYS_Version.h",
                    "#define SYS_VERSION_FULL \"20.5.300\"\n");
  env_.set("BF_HOUDINI_INSTALL_ROOT", opt.string());
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  write_credentials(home_.path());

  auto session = open();
  ASSERT_TRUE(session);
  const std::string launch_button =
      card("Shot") + "?.querySelector('button[aria-label=\"Launch Houdini\"]')";
  ASSERT_EQ(wait_until(*session, launch_button + " && 'ready'"), "ready");
  ASSERT_EQ(wait_until(*session, "(() => { const c = " + card("Shot") +
                                     "; if (!c) return; c.click(); return 'opened'; })()"),
            "opened");
  ASSERT_EQ(wait_until(*session, "document.querySelector('select[aria-label=\"Houdini build\"]')"
                                 "?.value && 'filled'"),
            "filled");
  ASSERT_EQ(click_button(*session, "Back to projects"), "clicked");
  ASSERT_EQ(wait_until(*session, launch_button + " && 'ready'"), "ready");
  EXPECT_EQ(session->run("const t = " + card("Shot") +
                         ".innerText; done(t.includes('v20.5') && !t.includes('v20.5.'))"),
            true);
  EXPECT_EQ(service.stored().at(0)["houdiniVersion"], "20.5");
}

} // namespace projects_flow_ui_test
