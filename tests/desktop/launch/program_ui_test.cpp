// The program `brackenfold` itself under a private X server, driven through its page by
// WebKitWebDriver: a later start handing over, deep links and the sign-in they complete,
// window state, start at login, the opener's refusals and the self-update against a loopback
// update server.
#include "fakes/desktop_tools.hpp"
#include "fakes/fake_cloud.hpp"
#include "fakes/files.hpp"
#include "fakes/http_server.hpp"
#include "fakes/minisign_signer.hpp"
#include "fakes/tar_gz.hpp"
#include "fakes/test_time.hpp"
#include "frame_close.hpp"
#include "program_ui_fixture.hpp"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <signal.h>

namespace program_ui_test {

using namespace program_ui;

namespace {

// The program started as a user starts it, with no driver, its output dropped.
std::expected<platform::Child, platform::SpawnError> start_program_without_driver() {
  platform::SpawnOptions options;
  options.program = BF_PROGRAM;
  options.out = platform::Stdio::null();
  options.err = platform::Stdio::null();
  return platform::spawn(options);
}

} // namespace

TEST_F(ProgramUi, ALaterStartHandsOverAndItsDeepLinkReachesThePage) {
  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->run("window.__links = [];"
                         "window.__BF_BRIDGE__.listen('deep-link://new-url',"
                         " e => window.__links.push(e.payload)).then(() => done(true));"),
            true);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run_program({"brackenfold://callback?code=a%20b&state=xyz"}), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, fakes::scaled(10s));
  EXPECT_EQ(run_program({}), 0);
  EXPECT_EQ(run_program({"https://example.com/not-ours"}), 0);
  EXPECT_EQ(run_program({"brackenfold://second", "--extra"}), 0);
  ASSERT_TRUE(eventually([&] { return !session->run("done(window.__links)").empty(); }));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(session->run("done(window.__links)"),
            Json::array({Json::array({"brackenfold://callback?code=a%20b&state=xyz"})}))
      << "only a link that is the sole argument, of the application's scheme, is delivered";
  EXPECT_EQ(session->invoke("plugin:deep-link|get_current"),
            ok(Json::array({"brackenfold://callback?code=a%20b&state=xyz"})));
  EXPECT_EQ(session->invoke("plugin:deep-link|register", {{"protocol", "brackenfold"}})["value"],
            "Command plugin:deep-link|register not allowed by ACL");
}

TEST_F(ProgramUi, HelpIsPrintedWithoutTouchingTheRunningInstance) {
  auto session = open();
  ASSERT_TRUE(session);
  const fs::path printed = home_.path() / "help.txt";
  platform::SpawnOptions options;
  options.program = BF_PROGRAM;
  options.args = {"--help"};
  options.out = platform::Stdio::file(printed);
  auto child = platform::spawn(options);
  ASSERT_TRUE(child);
  auto status = child->wait_for(fakes::scaled(20s));
  ASSERT_TRUE(status && *status);
  EXPECT_EQ((*status)->code, 0);
  const std::string help = fakes::read_file(printed);
  EXPECT_TRUE(help.starts_with("Usage: brackenfold [LINK]\n")) << help;
  EXPECT_NE(help.find("  -h, --help  print this help and end\n"), std::string::npos) << help;

  // A plain later start does reach the running one; the help's start never did.
  EXPECT_EQ(run_program({}), 0);
  const fs::path log = home_.path() / ".brackenfold/logs/brackenfold.log";
  constexpr std::string_view kHandOver = "Second instance launched";
  const auto hand_overs = [&] {
    const std::string text = fakes::read_file(log);
    std::size_t count = 0;
    for (auto at = text.find(kHandOver); at != std::string::npos; at = text.find(kHandOver, at + 1))
      ++count;
    return count;
  };
  ASSERT_TRUE(eventually([&] { return hand_overs() >= 1; }));
  EXPECT_EQ(hand_overs(), 1u);
}

TEST_F(ProgramUi, TheSignInCallbackOfASecondStartReachesTheHandler) {
  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->run("window.__errors = [];"
                         "window.__BF_BRIDGE__.listen('o-auth-error',"
                         " e => window.__errors.push(e.payload)).then(() => done(true));"),
            true);
  EXPECT_EQ(run_program({"brackenfold://callback?error=access_denied&error_description=No+way"}),
            0);
  ASSERT_TRUE(eventually([&] { return !session->run("done(window.__errors)").empty(); }));
  EXPECT_EQ(session->run("done(window.__errors)"),
            Json::array({{{"code", "access_denied"}, {"description", "No way"}}}));
  // The same link again is a duplicate delivery: the window comes forward, nothing else.
  EXPECT_EQ(run_program({"brackenfold://callback?error=access_denied&error_description=No+way"}),
            0);
  const fs::path log = home_.path() / ".brackenfold/logs/brackenfold.log";
  ASSERT_TRUE(eventually([&] {
    return fakes::read_file(log).find("Deep link already handled") != std::string::npos;
  }));
  const std::string text = fakes::read_file(log);
  EXPECT_NE(text.find("[brackenfold_desktop_lib][INFO] Second instance carried a deep link — "
                      "forwarded to the handler"),
            std::string::npos);
  EXPECT_NE(text.find("Second instance launched — focusing existing window"), std::string::npos);
  EXPECT_EQ(session->run("done(window.__errors.length)"), 1);
}

TEST_F(ProgramUi, ASignInCompletesThroughTheCallbackOfASecondStart) {
  fakes::FakeCloud cloud;
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  cloud.answer("/v1/auth/login/initiate", 200,
               R"({"authUrl":"https://sign.example/start","state":"csrf-1"})");
  cloud.answer("/v1/auth/token", 200,
               fakes::FakeCloud::token_body("access-1", "refresh-1", 3600,
                                            R"({"id":"u1","email":"ada@example.com"})"));
  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->run("window.__signedIn = [];"
                         "window.__BF_BRIDGE__.listen('auth-success-event',"
                         " e => window.__signedIn.push(e.payload)).then(() => done(true));"),
            true);
  EXPECT_EQ(session->invoke("auth_login_initiate"), ok("https://sign.example/start"));

  // The browser hands the callback to a new start of the program, which passes it on.
  EXPECT_EQ(run_program({"brackenfold://callback?code=one%20code&state=csrf-1"}), 0);
  ASSERT_TRUE(eventually([&] { return !session->run("done(window.__signedIn)").empty(); }));
  EXPECT_EQ(session->run("done(window.__signedIn)"), Json::array({nullptr}));

  const auto exchanges = cloud.requests_to("/v1/auth/token");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(Json::parse(exchanges[0].body), (Json{{"code", "one code"}, {"state", "csrf-1"}}));
  const fs::path credentials = home_.path() / ".brackenfold/credentials.json";
  ASSERT_TRUE(fs::exists(credentials));
  EXPECT_EQ(fs::status(credentials).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto signed_in = session->invoke("get_credentials");
  EXPECT_EQ(signed_in["value"]["user"]["email"], "ada@example.com") << signed_in;
  EXPECT_EQ(signed_in.dump().find("access-1"), std::string::npos) << "no token reaches a page";

  const std::string log = fakes::read_file(home_.path() / ".brackenfold/logs/brackenfold.log");
  EXPECT_NE(log.find("OAuth token exchange succeeded; signed in"), std::string::npos);
  EXPECT_EQ(log.find("Tray rebuild after login failed"), std::string::npos);
}

TEST_F(ProgramUi, ADatabaseThatCannotBeOpenedEndsTheProgram) {
  // A folder where the database file belongs: it can be neither opened nor recovered.
  fs::create_directories(home_.path() / ".brackenfold/projects.db/inside");
  EXPECT_EQ(run_program({}), 101);
  const std::string log = fakes::read_file(home_.path() / ".brackenfold/logs/brackenfold.log");
  EXPECT_NE(log.find("[brackenfold_desktop_lib::setup][ERROR] Fatal: database could not be "
                     "initialized or recovered: "),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("first page load"), std::string::npos) << "no later step ran";
  EXPECT_TRUE(fs::is_directory(home_.path() / ".brackenfold/projects.db/inside"))
      << "nothing is lost";
}

TEST_F(ProgramUi, ATerminationSignalOrACloseWithoutATrayHostEndsTheProgramWithARecord) {
  const fs::path logs = home_.path() / ".brackenfold/logs";
  // Xvfb runs no tray host, so the close cannot hide the window to a tray.
  for (const bool by_signal : {true, false}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "frame close");
    fs::remove_all(logs);
    auto child = start_program_without_driver();
    ASSERT_TRUE(child);
    const auto log = [&] { return fakes::read_file(logs / "brackenfold.log"); };
    ASSERT_TRUE(eventually(
        [&] { return log().find("first page load in web view 'main'") != std::string::npos; },
        60s));
    if (by_signal)
      ASSERT_EQ(::kill(child->pid(), SIGTERM), 0);
    else
      ASSERT_TRUE(eventually([] { return close_from_frame("Brackenfold Desktop"); }));
    auto status = child->wait_for(fakes::scaled(20s));
    ASSERT_TRUE(status && *status) << "the program is still running";
    EXPECT_EQ((*status)->code, 0);
    EXPECT_NE(log().find(by_signal ? "Received SIGTERM; exiting"
                                   : "No tray icon can be shown; closing the main window quits"),
              std::string::npos)
        << log();
  }
}

// A termination request while a call to the cloud service hangs (a network that takes the
// request and never answers): the program ends within seconds, not after the call's time-outs.
TEST_F(ProgramUi, ATerminationSignalEndsTheProgramWhileACloudCallHangs) {
  struct Stall {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> held{0};
  };
  auto stall = std::make_shared<Stall>();
  fakes::FakeCloud cloud;
  cloud.route_prefix("/", [stall](const fakes::LoggedRequest&) {
    ++stall->held;
    std::unique_lock lock(stall->mutex);
    stall->released.wait_for(lock, std::chrono::minutes(3), [&] { return stall->open; });
    return fakes::FakeCloud::json(503, "{}");
  });
  // The held answers go before the service does, whatever the test's outcome.
  const std::shared_ptr<void> release(nullptr, [stall](void*) {
    {
      std::lock_guard lock(stall->mutex);
      stall->open = true;
    }
    stall->released.notify_all();
  });
  write_credentials(home_.path());
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  const fs::path log_file = home_.path() / ".brackenfold/logs/brackenfold.log";
  auto child = start_program_without_driver();
  ASSERT_TRUE(child);
  ASSERT_TRUE(eventually([&] { return stall->held.load() > 0; }, 60s))
      << "a signed-in start calls the service";
  ASSERT_EQ(::kill(child->pid(), SIGTERM), 0);
  // Its own bound is a few seconds; the calls' time-outs are a minute each.
  auto status = child->wait_for(fakes::scaled(25s));
  if (!status || !*status) {
    (void)::kill(child->pid(), SIGKILL);
    (void)child->wait();
    FAIL() << "the program is still running\n" << fakes::read_file(log_file);
  }
  EXPECT_EQ((*status)->code, 0);
  const std::string log = fakes::read_file(log_file);
  EXPECT_NE(log.find("Received SIGTERM; exiting"), std::string::npos) << log;
  EXPECT_NE(log.find("Background work still running 5000 ms into the exit; ending without it"),
            std::string::npos)
      << log;
}

TEST_F(ProgramUi, TheHiddenWindowsLoadTheirPagesOnceTheMainWindowHasLoaded) {
  auto session = open();
  ASSERT_TRUE(session);
  const fs::path log = home_.path() / ".brackenfold/logs/brackenfold.log";
  const auto loaded = [&](const std::string& label) {
    return fakes::read_file(log).find("first page load in web view '" + label + "'");
  };
  ASSERT_TRUE(eventually([&] {
    return loaded("logs") != std::string::npos && loaded("cropper") != std::string::npos;
  }));
  EXPECT_LT(loaded("main"), loaded("logs"));
  EXPECT_LT(loaded("main"), loaded("cropper"));
}

TEST_F(ProgramUi, WindowStateIsRestoredAndSavedForTheMainWindowOnly) {
  const fs::path file = home_.path() / ".config/com.brackenfold.desktop/.window-state.json";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << R"({"main":{"width":640,"height":620,"x":100,"y":80},)"
                         R"("logs":{"width":300,"height":300,"x":5,"y":5}})";
  {
    auto session = open();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->invoke("plugin:window|inner_size"), ok({{"width", 640}, {"height", 620}}));
    EXPECT_EQ(session->invoke("plugin:window|outer_position"), ok({{"x", 100}, {"y", 80}}));
    EXPECT_EQ(session->invoke("plugin:window|inner_size", {{"label", "logs"}}),
              ok({{"width", 820}, {"height", 540}}))
        << "the logs window is not restored";
    fs::remove(file);
    EXPECT_EQ(session->invoke("plugin:window-state|save_window_state", {{"flags", 63}}),
              ok(nullptr));
  }
  ASSERT_TRUE(fs::exists(file));
  const auto saved = Json::parse(fakes::read_file(file));
  EXPECT_EQ(saved.size(), 1u) << saved.dump() << ": logs and cropper are left out";
  EXPECT_EQ(saved["main"]["width"], 640);
  EXPECT_EQ(saved["main"]["height"], 620);
  EXPECT_EQ(saved["main"]["x"], 100);
}

TEST_F(ProgramUi, TheAutostartEntryAppearsAndGoes) {
  auto session = open();
  ASSERT_TRUE(session);
  const fs::path entry = home_.path() / ".config/autostart/Brackenfold Desktop.desktop";
  // The first start of an installation registers it.
  EXPECT_EQ(session->invoke("plugin:autostart|is_enabled"), ok(true));
  EXPECT_EQ(session->invoke("plugin:autostart|disable"), ok(nullptr));
  EXPECT_EQ(session->invoke("plugin:autostart|is_enabled"), ok(false));
  EXPECT_EQ(session->invoke("plugin:autostart|enable"), ok(nullptr));
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_NE(fakes::read_file(entry).find("Exec=" + std::string(BF_PROGRAM) + "\n"),
            std::string::npos)
      << fakes::read_file(entry);
  EXPECT_EQ(session->invoke("plugin:autostart|is_enabled"), ok(true));
  EXPECT_EQ(session->invoke("plugin:autostart|disable"), ok(nullptr));
  EXPECT_FALSE(fs::exists(entry));
}

TEST_F(ProgramUi, TheOpenerRefusesWhatLiesOutsideItsScope) {
  auto session = open();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->invoke("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
            (Json{{"ok", false}, {"value", "Not allowed to open url file:///etc/passwd"}}));
  EXPECT_EQ(session->invoke("plugin:opener|open_path", {{"path", "/etc/passwd"}}),
            (Json{{"ok", false}, {"value", "Command plugin:opener|open_path not allowed by ACL"}}));
  EXPECT_EQ(session->invoke("plugin:opener|open_url", {{"url", "https://docs.example.com/"}}),
            ok(nullptr));
  const std::vector<std::string> opened{"xdg-open", "https://docs.example.com/"};
  ASSERT_TRUE(eventually([&] {
    const auto calls = tools_->calls();
    return std::find(calls.begin(), calls.end(), opened) != calls.end();
  }));
  for (const auto& call : tools_->calls())
    EXPECT_TRUE(call.at(0) != "xdg-open" || call == opened) << call.at(1);
}

TEST_F(ProgramUi, TheUpdaterChecksVerifiesInstallsAndRestarts) {
  fakes::HttpServer server;
  const fakes::MinisignSigner signer;
  const fakes::MinisignSigner stranger;
  const std::string path = "/v1/desktop/update/linux/x86_64/0.49.3";
  env_.set("BF_UPDATE_ENDPOINT",
           server.url("/v1/desktop/update/{{target}}/{{arch}}/{{current_version}}"));
  env_.set("BF_UPDATE_PUBKEY", signer.public_key_base64());
  const fs::path marker = home_.path() / "restarted.txt";
  env_.set("BF_TEST_RESTART_MARKER", marker.string());
  // The program runs from an install folder of its own, which the update replaces.
  const fs::path install = home_.path() / "install" / "brackenfold";
  fs::create_directories(install);
  fs::copy_file(BF_PROGRAM, install / "brackenfold");
  fs::copy_file(BF_APP_LIBRARY, install / "libbrackenfold-app.so");
  const auto original_size = fs::file_size(install / "brackenfold");

  const fs::path archive = home_.path() / "update.tar.gz";
  ASSERT_TRUE(fakes::write_tar_gz(
      archive, {{"brackenfold/brackenfold", "file",
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$BF_TEST_RESTART_MARKER\"\n", 0755},
                {"brackenfold/libbrackenfold-app.so", "file", "not a library any more"}}));
  const std::string bytes = fakes::read_file(archive);
  server.route("/download/update.tar.gz", {200, bytes, "application/gzip"});
  const auto manifest = [&](const fakes::MinisignSigner& by) {
    return Json{{"version", "0.50.0"},
                {"notes", "Better."},
                {"pub_date", "2025-01-01T00:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", server.url("/download/update.tar.gz")},
                    {"signature", by.sign_base64(bytes)}}}}}}
        .dump();
  };

  server.route(path, {204, ""});
  auto session = open((install / "brackenfold").string(), {"--from-webdriver"});
  ASSERT_TRUE(session);
  EXPECT_EQ(session->invoke("plugin:updater|check"), ok(nullptr)) << "204: no update";

  server.route(path, {200, manifest(stranger)});
  auto found = session->invoke("plugin:updater|check");
  ASSERT_EQ(found["ok"], true) << found;
  EXPECT_EQ(found["value"]["version"], "0.50.0");
  const auto refused =
      session->invoke("plugin:updater|download_and_install", {{"rid", found["value"]["rid"]}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_TRUE(
      refused["value"].get<std::string>().starts_with("the update's signature is not valid"))
      << refused;
  EXPECT_EQ(fs::file_size(install / "brackenfold"), original_size) << "nothing was installed";

  server.route(path, {200, manifest(signer)});
  found = session->invoke("plugin:updater|check");
  ASSERT_EQ(found["ok"], true) << found;
  EXPECT_EQ(
      session->invoke("plugin:updater|download_and_install", {{"rid", found["value"]["rid"]}}),
      ok(nullptr));
  EXPECT_TRUE(fakes::read_file(install / "libbrackenfold-app.so") == "not a library any more");
  // The restart starts the new version, with the same arguments.
  session->run_to_the_end("window.__BF_BRIDGE__.invoke('plugin:process|restart', {});");
  ASSERT_TRUE(eventually([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }));
  EXPECT_EQ(fakes::read_file(marker), "--from-webdriver\n");
}

} // namespace program_ui_test
