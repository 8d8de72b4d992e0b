// The main window's first frame in the real program: a start after a signed-in one paints the
// shell as the user left it before the page's scripts have loaded, then the scripts take the
// window over and it answers clicks; a start as another user, or after a sign-out, paints
// nothing of the snapshot. Every frame from the first painted one through the takeover shows the
// whole top bar and nothing that the data then takes back or that the picture cannot know.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_houdini.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/test_time.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"
#include "ui_steps.hpp"
#include "window_watch.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <optional>

namespace shell_snapshot_ui_test {

using namespace program_ui;

namespace {

// What the page's painter did at this start: "painted", or why it painted nothing.
std::string snapshot_outcome(webview_test::WebDriverSession& session) {
  const auto outcome = session.run("const p = window.__BF_SNAPSHOT_PAINT__;"
                                   " done(p ? p.outcome : 'no painter');");
  return outcome.is_string() ? outcome.get<std::string>() : outcome.dump();
}

// Waits until the kept snapshot is one taken for `user`: "kept", or what was kept instead.
std::string kept_snapshot_for(webview_test::WebDriverSession& session, const std::string& user) {
  const std::string kept =
      wait_until(session, "(() => { const s = JSON.parse(localStorage.getItem("
                          "'brackenfold-shell-snapshot') || 'null'); return s && s.userId === " +
                              Json(user).dump() + " && 'kept'; })()");
  return kept == "kept" ? kept
                        : session.run("done(localStorage.getItem('brackenfold-shell-snapshot'))")
                              .dump()
                              .substr(0, 200);
}

// The shell is React's: the snapshot's inert picture has given way to the live one.
std::string shell_taken_over(webview_test::WebDriverSession& session) {
  return wait_until(session, "(() => { const r = document.getElementById('root').firstElementChild;"
                             " return r && !r.hasAttribute('inert') &&"
                             " document.querySelector('[role=tab]') && 'live'; })()");
}

// Runs at the start of the main window's pages, ahead of the page's own scripts: at each frame
// the window renders, what its shell shows (whether it is the kept picture, the top bar's text,
// each card's launch control, its Houdini edition and whether it offers a dev launch, how many
// session rows, the status bar's place and version), noted whenever it differs from the frame
// before.
constexpr std::string_view kFrameRecorder = R"js((() => {
  const frames = [];
  window.__BF_FRAMES__ = frames;
  let last = "";
  const text = (e) => e.textContent.replace(/\s+/g, " ").trim();
  const control = (card) => {
    const labels = [...card.querySelectorAll("button[aria-label]")].map((b) => b.getAttribute("aria-label"));
    const launch = labels.find((l) => l === "Download and prepare" || l === "Launch Houdini" ||
      l === "Preparing..." || l === "Looking for Houdini...") ?? "none";
    const edition = labels.find((l) => l.startsWith("Houdini edition:")) ?? "no edition";
    return [launch, edition, labels.includes("Launch with dev packages") ? "dev" : "no dev"].join(" | ");
  };
  // Where the status bar sits (at the window's bottom edge or above it) and the version it shows.
  const status = (shell) => {
    const bar = shell.querySelector("footer");
    if (!bar) return "";
    const bottom = Math.round(bar.getBoundingClientRect().bottom);
    return (Math.abs(bottom - innerHeight) <= 1 ? "bottom" : "at " + bottom) + " | " +
      text(bar.firstElementChild);
  };
  const look = () => {
    const shell = document.getElementById("root")?.firstElementChild;
    if (!shell) return { empty: true };
    const header = shell.querySelector("header");
    const box = header?.getBoundingClientRect();
    return {
      picture: shell.hasAttribute("inert"),
      header: header && box.width > 0 && box.height > 0 ? text(header) : "",
      cards: [...shell.querySelectorAll("[data-project-card]")].map(
        (c) => c.getAttribute("aria-label") + ": " + control(c)),
      sessions: shell.querySelectorAll("[data-session-id]").length + shell.querySelectorAll("[data-live]").length,
      status: status(shell),
      screen: text(shell).slice(0, 160),
    };
  };
  const frame = () => {
    const seen = look();
    const key = JSON.stringify(seen);
    if (key !== last) {
      last = key;
      frames.push({ t: Math.round(performance.now()), ...seen });
    }
    if (frames.length < 400) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();)js";

// The frames the recorder noted from the page's first frame to now.
Json recorded_frames(webview_test::WebDriverSession& session) {
  return session.run("done(window.__BF_FRAMES__ || null)");
}

void quit(webview_test::WebDriverSession& session) {
  session.run_to_the_end("window.__BF_BRIDGE__.invoke('plugin:process|exit', {code: 0});");
}

class ShellSnapshotUi : public ProgramUi {
protected:
  void SetUp() override {
    ProgramUi::SetUp();
    if (IsSkipped())
      return;
    cloud_.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600));
    cloud_.answer("/v1/user/profile", 200,
                  R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
                  R"("avatarUrl":null,"isCreator":false})");
    cloud_.answer("/v1/user/library", 200, R"({"licenses":[]})");
    cloud_.answer("/v1/organizations", 200, R"({"organizations":[]})");
    env_.set("BF_CLOUD_API_ORIGIN", cloud_.origin());
    write_credentials(home_.path());
  }

  // Leaves the stored sign-in of another user, as signing in as them elsewhere would.
  void sign_in_as_another_user() {
    cloud_.answer("/v1/user/profile", 200,
                  R"({"id":"u-9","email":"bo@example.com","username":"bo","name":"Bo",)"
                  R"("avatarUrl":null,"isCreator":false})");
    std::ofstream(home_.path() / ".brackenfold/credentials.json")
        << R"({"accessToken":"acc-9","refreshToken":"ref-9","expiresAt":4102444800,)"
           R"("tokenType":"Bearer","user":{"id":"u-9","email":"bo@example.com","username":"bo"}})";
  }

  // A signed-in start that leaves its snapshot for the next, and quits.
  void start_and_leave_a_snapshot(const std::string& user) {
    auto session = open();
    ASSERT_TRUE(session);
    ASSERT_EQ(wait_until(*session, page_shows("Projects")), "shown");
    ASSERT_EQ(kept_snapshot_for(*session, user), "kept");
    quit(*session);
  }

  fakes::FakeCloud cloud_;
  fakes::FakeProjectService projects_{cloud_};
};

} // namespace

TEST_F(ShellSnapshotUi, ASecondStartPaintsTheLastShellThenTheScriptsTakeItOverAndClicksWork) {
  start_and_leave_a_snapshot("u-7");

  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(snapshot_outcome(*session), "painted");
  ASSERT_EQ(shell_taken_over(*session), "live");
  // The page's stylesheet and script were fetched beside the picture's frame, by preloads of
  // the addresses the elements attached after it load.
  EXPECT_EQ(
      session->run("const preloaded = (as, address) => [...document.querySelectorAll("
                   "'link[rel=preload]')].some((l) => l.as === as && l.href === address);"
                   " done([preloaded('style', document.querySelector("
                   "'link[rel=stylesheet]').href), preloaded('script', document.querySelector("
                   "'script[type=module]').src)]);"),
      Json::parse("[true,true]"));
  ASSERT_TRUE(click(*session, "//button[@role='tab' and normalize-space()='Sessions']"));
  EXPECT_EQ(wait_until(*session, "document.getElementById('sessions-panel') && 'sessions'"),
            "sessions");
  EXPECT_EQ(session->run("done(document.querySelectorAll('#root [inert]').length)"), 0);
}

// The starts after one that left the Sessions tab with a Houdini running, which ended while the
// program was down, and after ones that left the Projects tab with a prepared project: from the
// first frame that shows anything, the top bar is whole; no frame of the picture has a session
// row; and no frame says the prepared project needs its Houdini installed.
TEST_F(ShellSnapshotUi, EveryFrameThroughTheTakeoverIsWholeAndTrue) {
  const fs::path recorder = home_.path() / "frame-recorder.js";
  std::ofstream(recorder) << kFrameRecorder;
  env_.set("BF_TEST_PAGE_SCRIPT", recorder.string());
  const fs::path opt = home_.path() / "opt";
  env_.set("BF_HOUDINI_INSTALL_ROOT", opt.string());
  fs::create_directories(opt / "hfs20.5.410/bin");
  fs::create_directories(opt / "hfs20.5.410/toolkit/include/SYS");
  std::ofstream(opt / "hfs20.5.410/bin/houdini") << "#!/bin/sh\n";
  std::ofstream(opt / "hfs20.5.410/toolkit/include/SYS/SYS_Version.h")
      << "#define SYS_VERSION_FULL \"20.5.410\"\n";
  projects_.add({{"id", "rp-1"},
                 {"name", "Forest"},
                 {"houdiniVersion", "20.5.410"},
                 {"packageIds", {"tools@1.0.0"}},
                 {"includeDefaultPackage", false}});
  const fs::path tools = home_.path() / "dev/tools";
  fs::create_directories(tools);

  // A Houdini started by hand connects while the Sessions tab shows; the program quits, and the
  // Houdini ends before the next start.
  fakes::FakeHoudiniInstall install(home_.path() / "hfs20.5.123");
  std::optional<platform::Child> houdini;
  {
    auto session = open();
    ASSERT_TRUE(session);
    ASSERT_EQ(wait_until(*session, "document.querySelector('[data-project-card]') &&"
                                   " document.querySelector('[aria-label=\"Launch Houdini\"]') &&"
                                   " 'ready'"),
              "ready");
    // The card launches with Houdini FX, and with its package from a dev folder.
    ASSERT_EQ(press_pointer(*session, "[aria-label^=\"Houdini edition\"]"), "pressed");
    ASSERT_EQ(wait_until(*session, "(() => { const i = [...document.querySelectorAll("
                                   "'[role=menuitemcheckbox]')].find(i => i.textContent.trim() ==="
                                   " 'Houdini FX'); if (i) { i.click(); return 'chosen'; } })()"),
              "chosen");
    ASSERT_EQ(wait_until(*session, "document.querySelector('[aria-label=\"Houdini edition: Houdini"
                                   " FX\"]') && 'fx'"),
              "fx");
    const Json linked = session->run(
        "const id = "
        "document.querySelector('[data-project-card]').getAttribute('data-project-card');"
        " window.__BF_BRIDGE__.invoke('add_dev_package', {name: 'tools', path: " +
        Json(tools.string()).dump() +
        ", targetId: id}).then(() => done('linked'), (e) => done(String(e)));");
    ASSERT_EQ(linked, "linked");
    ASSERT_EQ(press_pointer(*session, "[role=tab]", "Sessions"), "pressed");
    const fs::path socket = home_.path() / ".brackenfold/brackenfold-daemon.sock";
    ASSERT_TRUE(eventually([&] { return fs::exists(socket); }));
    platform::SpawnOptions options;
    options.program = install.houdini();
    options.extra_env = {{"BF_SESSION_ENDPOINT", socket.string()},
                         {"FAKE_HOUDINI_SESSION", "connect"},
                         {"FAKE_HOUDINI_HIP", "/shots/shot_010.hipnc"},
                         {"FAKE_HOUDINI_DIR", home_.path().string()}};
    options.out = platform::Stdio::null();
    auto spawned = platform::spawn(options);
    ASSERT_TRUE(spawned.has_value());
    houdini.emplace(std::move(*spawned));
    ASSERT_EQ(wait_until(*session, page_shows("1 session")), "shown");
    // A snapshot taken since the session shows.
    session->run("localStorage.removeItem('brackenfold-shell-snapshot'); done(true);");
    ASSERT_EQ(wait_until(*session,
                         "(() => { const s = JSON.parse(localStorage.getItem("
                         "'brackenfold-shell-snapshot') || 'null');"
                         " return s && s.html.includes('sessions-panel') && 'kept'; })()"),
              "kept");
    quit(*session);
  }
  ASSERT_TRUE(houdini->kill());
  (void)houdini->wait_for(fakes::scaled(10s));

  const auto check_frames = [&](const Json& frames, const std::string& start) {
    ASSERT_TRUE(frames.is_array() && !frames.empty()) << start << ": " << frames.dump();
    const auto first =
        std::ranges::find_if(frames, [](const Json& f) { return !f.value("empty", false); });
    ASSERT_NE(first, frames.end()) << start << ": " << frames.dump();
    EXPECT_TRUE(first->value("picture", false)) << start << ": the first frame is not the picture\n"
                                                << frames.dump(1);
    const std::string header = first->value("header", "");
    for (const char* part : {"Brackenfold", "Personal", "ada.l"})
      EXPECT_NE(header.find(part), std::string::npos)
          << start << ": the first frame's top bar lacks " << part << "\n"
          << frames.dump(1);
    bool version_shown = false;
    for (const auto& frame : frames) {
      if (frame.value("picture", false)) {
        EXPECT_EQ(frame.value("sessions", 0), 0) << start << ": the picture shows sessions\n"
                                                 << frames.dump(1);
      }
      // The status bar stays at the window's bottom through the takeover, and a version once
      // shown stays.
      const std::string status = frame.value("status", "");
      if (!status.empty()) {
        EXPECT_TRUE(status.starts_with("bottom | ")) << start << ": the status bar moved\n"
                                                     << frames.dump(1);
      }
      const bool version = status.find(" | v") != std::string::npos;
      EXPECT_FALSE(version_shown && !version) << start << ": the version went\n" << frames.dump(1);
      version_shown = version_shown || version;
      for (const auto& card : frame.value("cards", Json::array()))
        EXPECT_FALSE(card.get<std::string>().starts_with("Forest: Download and prepare"))
            << start << ": a prepared card read \"Download and prepare\"\n"
            << frames.dump(1);
    }
  };

  // The picture of the Sessions tab, then of the Projects tab, twice.
  {
    auto session = open();
    ASSERT_TRUE(session);
    EXPECT_EQ(snapshot_outcome(*session), "painted");
    ASSERT_EQ(shell_taken_over(*session), "live");
    ASSERT_EQ(wait_until(*session, page_shows("No active Houdini sessions")), "shown");
    check_frames(recorded_frames(*session), "the start on the Sessions tab");
    ASSERT_EQ(press_pointer(*session, "[role=tab]", "Projects"), "pressed");
    ASSERT_EQ(wait_until(*session,
                         "(() => { const s = JSON.parse(localStorage.getItem("
                         "'brackenfold-shell-snapshot') || 'null');"
                         " return s && s.html.includes('Launch Houdini') &&"
                         " s.html.includes('Launch with dev packages') &&"
                         " s.html.includes('Houdini edition: Houdini FX') && 'kept'; })()"),
              "kept");
    quit(*session);
  }
  for (int start = 1; start <= 2; ++start) {
    auto session = open();
    ASSERT_TRUE(session);
    EXPECT_EQ(snapshot_outcome(*session), "painted");
    ASSERT_EQ(shell_taken_over(*session), "live");
    // Through the takeover to the settled screen: the card has its launch control.
    ASSERT_EQ(wait_until(*session, "document.querySelector('[data-project-card]"
                                   " [aria-label=\"Launch Houdini\"]') && 'settled'"),
              "settled");
    const Json frames = recorded_frames(*session);
    check_frames(frames, "start " + std::to_string(start) + " on the Projects tab");
    // The card's edition and dev launch are the picture's from its first frame to the settled
    // one: the takeover never drops them until the data comes and brings them back.
    for (const auto& frame : frames)
      for (const auto& card : frame.value("cards", Json::array()))
        EXPECT_NE(card.get<std::string>().find("Houdini edition: Houdini FX | dev"),
                  std::string::npos)
            << "start " << start << ": the card's edition or dev launch changed\n"
            << frames.dump(1);
    EXPECT_TRUE(std::ranges::any_of(frames,
                                    [](const Json& f) {
                                      return f.value("picture", false) &&
                                             f.value("cards", Json::array()).size() == 1;
                                    }))
        << "the picture shows the card\n"
        << frames.dump(1);
    quit(*session);
  }
}

// What the window shows on screen from the moment it is mapped, at a first start (nothing kept)
// and at one that paints the kept picture: never the web view's white before the page has
// painted, and the picture's first frame with anything in it has its top bar.
TEST_F(ShellSnapshotUi, TheWindowIsNeverWhiteAndItsFirstDrawnFrameHasTheTopBar) {
  for (const bool picture : {false, true}) {
    const std::string start = picture ? "the start with the picture" : "the first start";
    WindowWatch watch("Brackenfold Desktop");
    auto session = open();
    ASSERT_TRUE(session);
    if (picture) {
      EXPECT_EQ(snapshot_outcome(*session), "painted");
    }
    ASSERT_EQ(shell_taken_over(*session), "live");
    if (!picture) {
      ASSERT_EQ(kept_snapshot_for(*session, "u-7"), "kept");
    }
    const auto looks = watch.stop();
    ASSERT_FALSE(looks.empty()) << start << ": the window was never seen mapped";
    std::string seen;
    for (const auto& look : looks)
      seen += fmt::format("white {:.2f}, content {}, top bar {}\n", look.white, look.content,
                          look.top_bar);
    for (const auto& look : looks)
      EXPECT_LT(look.white, 0.5) << start << ": the window showed white\n" << seen;
    if (picture) {
      const auto first = std::ranges::find_if(looks, [](const auto& l) { return l.content; });
      ASSERT_NE(first, looks.end()) << seen;
      EXPECT_TRUE(first->top_bar) << start << ": the first drawn frame lacks its top bar\n" << seen;
    }
    quit(*session);
  }
}

TEST_F(ShellSnapshotUi, AnotherUserOrASignOutPaintsNothingOfIt) {
  start_and_leave_a_snapshot("u-7");

  // Another user's start: nothing of the first user's shell, and their own shell.
  sign_in_as_another_user();
  {
    auto session = open();
    ASSERT_TRUE(session);
    EXPECT_EQ(snapshot_outcome(*session), "user");
    ASSERT_EQ(shell_taken_over(*session), "live");
    EXPECT_EQ(wait_until(*session, "(() => { const b = document.querySelector("
                                   "'button[aria-label=\"User menu\"]');"
                                   " return b && b.textContent.includes('bo') && 'shown'; })()"),
              "shown");
    EXPECT_EQ(kept_snapshot_for(*session, "u-9"), "kept");
    // The user signs out: the snapshot goes with the sign-in.
    ASSERT_EQ(press_pointer(*session, "button[aria-label=\"User menu\"]"), "pressed");
    ASSERT_EQ(click_control(*session, "Log out"), "clicked");
    ASSERT_EQ(wait_until(*session, page_shows("Sign in with Brackenfold")), "shown");
    EXPECT_EQ(session->run("done(localStorage.getItem('brackenfold-shell-snapshot'))"), nullptr);
    quit(*session);
  }

  // Signed in again as the same user, the start after the sign-out paints nothing kept.
  sign_in_as_another_user();
  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(snapshot_outcome(*session), "none");
  ASSERT_EQ(shell_taken_over(*session), "live");
}

} // namespace shell_snapshot_ui_test
