// A new user's first hour with the program, against the hand-trial kit's own service: sign in
// through the browser's link, create a project with a package from the registry (and one
// through the remote API, which the window shows at once and the service gets by itself),
// download and prepare it, launch it, find its session and run a line of Python there, restart
// the program under it and find it running again with a working console, stop it, see a crash
// in a second launch stay until dismissed, visit the organization, add to the project a package
// a headless run of another project installed, and come back to the organization while the
// service is down, edit the project and launch it while the service is down with the package
// added since its last launch, make a new project and launch and run it while the service is
// still down (and one pinned to a range of a package's versions), the edits waiting until the
// service is back on the same port with what it kept.
#include "desktop/remote_api/http_exchange.hpp"
#include "fake_houdini_runs.hpp"
#include "fakes/kit_service.hpp"
#include "journey_install_steps.hpp"
#include "journey_quick_exit_steps.hpp"
#include "journey_restart_steps.hpp"
#include "journey_scope_switch_steps.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <algorithm>
#include <memory>

namespace journey_ui_test {

using namespace program_ui;

namespace {

std::string card(const std::string& name) {
  return "document.querySelector('[data-project-card][aria-label=" + Json(name).dump() + "]')";
}

std::string card_button(const std::string& name, const std::string& label) {
  return "[data-project-card][aria-label=" + Json(name).dump() +
         "] button[aria-label=" + Json(label).dump() + "]";
}

std::string press(webview_test::WebDriverSession& session, const std::string& selector) {
  return wait_until(session,
                    "(() => { const b = document.querySelector(" + Json(selector).dump() +
                        "); if (!b || b.disabled) return; b.click(); return 'clicked'; })()");
}

std::string type_into(webview_test::WebDriverSession& session, const std::string& selector,
                      const std::string& text) {
  return wait_until(session, "(() => { const i = document.querySelector(" + Json(selector).dump() +
                                 "); if (!i) return; const proto = i instanceof HTMLTextAreaElement"
                                 " ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;"
                                 " Object.getOwnPropertyDescriptor(proto, 'value').set.call(i, " +
                                 Json(text).dump() +
                                 "); i.dispatchEvent(new Event('input', {bubbles: true}));"
                                 " return 'typed'; })()");
}

// As wait_until, with the time a push to a service that is down takes to fail, its retries
// included, on a busy machine: several of the page's waits in turn.
std::string wait_for_sync(webview_test::WebDriverSession& session, const std::string& condition) {
  std::string value;
  for (int round = 0; round < 6; ++round) {
    value = wait_until(session, condition);
    if (!value.starts_with("timeout: "))
      break;
  }
  return value;
}

std::string open_tab(webview_test::WebDriverSession& session, const std::string& name) {
  return press_pointer(session, "[role=tab]", name);
}

// Runs `code` in the open Python console; the output it shows.
std::string run_python(webview_test::WebDriverSession& session, const std::string& code,
                       const std::string& expected) {
  if (type_into(session, "textarea[aria-label='Python code']", code) != "typed")
    return "not typed";
  if (click_button(session, "Run") != "clicked")
    return "not run";
  return wait_until(session, "(() => { const out = document.querySelector("
                             "'pre[aria-label=\"Python output\"]');"
                             " return out && out.textContent === " +
                                 Json(expected).dump() + " && out.textContent; })()");
}

// Sends `command` through the program's remote-control API, as a script or an agent does; the
// answer's status and body.
remote_api_test::HttpAnswer remote_invoke(webview_test::WebDriverSession& session,
                                          std::uint16_t port, const Json& command) {
  const std::string token = session.invoke("get_remote_api_config")["value"]["token"];
  return remote_api_test::exchange(
      port,
      remote_api_test::format_request({.method = "POST",
                                       .path = "/v1/invoke",
                                       .host = "127.0.0.1:" + std::to_string(port),
                                       .extra_headers = "Authorization: Bearer " + token + "\r\n",
                                       .body = command.dump(),
                                       .content_type = "application/json"}));
}

// A project for Houdini 20.5.410 made through the remote API, as an agent makes one.
remote_api_test::HttpAnswer make_project(webview_test::WebDriverSession& session,
                                         std::uint16_t port, const std::string& name,
                                         const Json& package_ids = Json::array()) {
  Json request = {{"name", name}, {"houdiniVersion", "20.5.410"}};
  if (!package_ids.empty())
    request["packageIds"] = package_ids;
  return remote_invoke(session, port,
                       {{"command", "create_project"}, {"args", {{"request", request}}}});
}

// `code` run headless through the remote API in the project `made` answers for.
remote_api_test::HttpAnswer run_headless(webview_test::WebDriverSession& session,
                                         std::uint16_t port,
                                         const remote_api_test::HttpAnswer& made,
                                         const std::string& code) {
  return remote_invoke(session, port,
                       {{"command", "run_hython"},
                        {"args", {{"project_id", Json::parse(made.body)["id"]}, {"code", code}}}});
}

// What `code` run headless in a new project answers, as an agent's first run of one it made.
Json headless_run_in_new_project(webview_test::WebDriverSession& session, std::uint16_t port,
                                 const std::string& name, const Json& package_ids,
                                 const std::string& code) {
  const auto made = make_project(session, port, name, package_ids);
  EXPECT_EQ(made.status, 200) << made.body;
  const auto run = run_headless(session, port, made, code);
  EXPECT_EQ(run.status, 200) << run.body;
  return run.status == 200 ? Json::parse(run.body) : Json::object();
}

} // namespace

// The program against the kit's own service, as the README's hand trial starts it.
class HandTrialKitUi : public ProgramUi {
protected:
  void SetUp() override {
    ProgramUi::SetUp();
    ASSERT_TRUE(kit_.listening());
    for (const auto& [name, value] : kit_.environment())
      env_.set(name, value);
    fs::create_directories(reports_);
    env_.set("FAKE_HOUDINI_DIR", reports_.string());
  }

  // Clicks "Sign in with Brackenfold" and hands the program the link of the sign-in that
  // started, as the kit's start script does; signed in, the page shows the user menu.
  void sign_in(webview_test::WebDriverSession& session, int signed_in_before) {
    ASSERT_EQ(click_control(session, "Sign in with Brackenfold"), "clicked");
    ASSERT_TRUE(eventually([&] {
      const auto calls = tools_->calls();
      return std::ranges::count_if(calls, [](const std::vector<std::string>& call) {
               return call.size() == 2 && call[0] == "xdg-open" && call[1].starts_with("https://");
             }) > signed_in_before;
    })) << "calls: "
        << Json(tools_->calls()).dump();
    ASSERT_EQ(run_program({kit_.deep_link()}), 0);
    ASSERT_EQ(wait_until(session, "document.querySelector('button[aria-label=\"User menu\"]')"
                                  "?.textContent.includes('ada') && 'signed in'"),
              "signed in")
        << session.run("done(document.body.innerText)").dump();
  }

  fakes::KitService kit_{fakes::KitOptions{.port = 0, .state = home_.path() / "kit"}};
  fs::path reports_ = home_.path() / "reports";
};

// Logged out and signed in again, twice in one run: each sign-in the program starts is finished
// by a link of its own, where one link for all of them would be taken once and then ignored.
TEST_F(HandTrialKitUi, SigningInAgain) {
  auto session = open();
  ASSERT_TRUE(session);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("sign-in " + std::to_string(round + 1));
    if (round > 0) {
      ASSERT_EQ(press_pointer(*session, "button[aria-label=\"User menu\"]"), "pressed");
      ASSERT_EQ(click_control(*session, "Log out"), "clicked");
      ASSERT_EQ(wait_until(*session, page_shows("Sign in with Brackenfold")), "shown");
    }
    ASSERT_NO_FATAL_FAILURE(sign_in(*session, round));
  }
  EXPECT_EQ(kit_.cloud().requests_to("/v1/auth/token").size(), 3u);
}

// A project that pins a package to a range prepares, launches and runs headless against the
// kit's registry, which answers the range with the newest version inside it.
TEST_F(HandTrialKitUi, ARangePinnedProjectPreparesAndLaunches) {
  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_NO_FATAL_FAILURE(sign_in(*session, 0));

  const auto made =
      make_project(*session, remote_api_port_, "Meadow", Json::array({"acme/core-lib@~1.2"}));
  ASSERT_EQ(made.status, 200) << made.body;
  const std::string id = Json::parse(made.body)["id"];
  ASSERT_EQ(press(*session, card_button("Meadow", "Download and prepare")), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Project prepared")), "shown")
      << session->run("done(document.body.innerText)").dump();
  EXPECT_TRUE(
      fs::exists(home_.path() / ".brackenfold/projects" / id / ".zel/packages/acme.core-lib.json"));
  ASSERT_EQ(press(*session, card_button("Meadow", "Launch Houdini")), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini launched")), "shown")
      << session->run("done(document.body.innerText)").dump();
  EXPECT_TRUE(eventually([&] { return fake_houdini_pids(reports_).size() == 1; }, 60s));

  const auto run = run_headless(*session, remote_api_port_, made, "print(6*7)");
  ASSERT_EQ(run.status, 200) << run.body;
  EXPECT_EQ(Json::parse(run.body).value("stdout", ""), "42\n");
  EXPECT_FALSE(Json::parse(run.body).contains("kept_installed_packages")) << run.body;
  end_fake_houdinis(reports_, fs::canonical(home_.path() / ".brackenfold/houdini"));
}

TEST_F(ProgramUi, ANewUsersJourneyWithTheHandTrialKit) {
  const fs::path state = home_.path() / "kit";
  auto kit = std::make_unique<fakes::KitService>(
      fakes::KitOptions{.port = 0, .state = state, .slow = false});
  ASSERT_TRUE(kit->listening());
  for (const auto& [name, value] : kit->environment())
    env_.set(name, value);
  const fs::path reports = home_.path() / "reports";
  fs::create_directories(reports);
  env_.set("FAKE_HOUDINI_DIR", reports.string());

  // Signed in through the link the browser hands back.
  auto session = open();
  ASSERT_TRUE(session);
  ASSERT_EQ(click_control(*session, "Sign in with Brackenfold"), "clicked");
  ASSERT_TRUE(eventually([&] {
    const auto calls = tools_->calls();
    return std::any_of(calls.begin(), calls.end(), [](const std::vector<std::string>& call) {
      return call.size() == 2 && call[0] == "xdg-open" && call[1].starts_with("https://");
    });
  })) << "calls: "
      << Json(tools_->calls()).dump()
      << "\npage: " << session->run("done(document.body.innerText)").dump();
  ASSERT_EQ(run_program({kit->deep_link()}), 0);
  ASSERT_EQ(wait_until(*session, page_shows("No projects yet")), "shown");

  // A project on the installable build, with a package from the registry.
  ASSERT_EQ(click_control(*session, "New"), "clicked");
  ASSERT_EQ(type_into(*session, "input[placeholder='My Project']", "Forest"), "typed");
  ASSERT_EQ(choose(*session, "Houdini version", "20.5"), "chosen");
  ASSERT_EQ(choose(*session, "Houdini build", "410"), "chosen");
  ASSERT_EQ(click_control(*session, "Add Packages"), "clicked");
  ASSERT_EQ(click_control(*session, "Pyro Tools"), "clicked");
  ASSERT_EQ(click_control(*session, "Add Selected (1)"), "clicked");
  ASSERT_EQ(click_control(*session, "Create"), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("v20.5.410")), "shown");
  const std::string id =
      session->run("done(" + card("Forest") + ".getAttribute('data-project-card'))")
          .get<std::string>();
  ASSERT_TRUE(eventually([&] {
    const auto stored = kit->projects().stored();
    return stored.size() == 1 && stored[0].value("name", "") == "Forest";
  })) << "the new project reaches the service";

  // A project made through the remote API shows at once and reaches the service by itself, as
  // one made in the window; deleted there, it leaves the window too.
  const auto made = make_project(*session, remote_api_port_, "Rain");
  ASSERT_EQ(made.status, 200) << made.body;
  EXPECT_EQ(wait_until(*session, card("Rain") + " && 'listed'"), "listed");
  EXPECT_TRUE(eventually([&] {
    const auto stored = kit->projects().stored();
    return std::any_of(stored.begin(), stored.end(),
                       [](const Json& project) { return project.value("name", "") == "Rain"; });
  })) << "the project made through the API reaches the service with no click";
  EXPECT_EQ(
      wait_for_sync(*session, "!document.querySelector('[data-testid=sync-pending]') && 'synced'"),
      "synced");
  const auto deleted = remote_invoke(
      *session, remote_api_port_,
      {{"command", "delete_project"}, {"args", {{"id", Json::parse(made.body)["id"]}}}});
  ASSERT_EQ(deleted.status, 200) << deleted.body;
  EXPECT_EQ(wait_until(*session, "!" + card("Rain") + " && 'gone'"), "gone");

  // Houdini downloaded and installed, the package synced.
  ASSERT_EQ(press(*session, "[data-project-card] button[aria-label='Download and prepare']"),
            "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Project prepared")), "shown");
  EXPECT_TRUE(fs::exists(home_.path() / ".brackenfold/houdini/hfs20.5.410/bin/houdini"));
  const fs::path packages = home_.path() / ".brackenfold/projects" / id / ".zel/packages";
  EXPECT_TRUE(fs::exists(packages / "acme.pyro-tools.json")) << "the chosen package";
  EXPECT_TRUE(fs::exists(packages / "brackenfold.brackenfold.json")) << "the default package";

  // Launched: its session runs Python, then stops.
  ASSERT_EQ(press(*session, "[data-project-card] button[aria-label='Launch Houdini']"), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini launched")), "shown");
  ASSERT_EQ(open_tab(*session, "Sessions"), "pressed");
  EXPECT_EQ(wait_until(*session, page_shows("Running")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Forest")), "shown");
  ASSERT_EQ(press(*session, "button[aria-label='Python console']"), "clicked");
  EXPECT_EQ(run_python(*session, "print(6*7)", "42"), "42");
  ASSERT_NO_FATAL_FAILURE(the_running_build_is_not_offered_for_install(*session));
  ASSERT_NO_FATAL_FAILURE(journey_restart::restart_under_a_live_session(
      session, [&] { return open(); }, "Forest"));
  // Followed again by this run, which did not start it, it still ends as the stop asked for,
  // at once, and is no crash.
  ASSERT_EQ(press(*session, "button[aria-label='Stop Houdini']"), "clicked");
  ASSERT_EQ(click_button(*session, "Stop"), "clicked");
  EXPECT_EQ(journey_restart::the_row_reads(*session, "Forest", "Stopped"), "reads")
      << session->run("done(document.body.innerText)").dump();
  EXPECT_EQ(wait_until(*session, page_shows("No active Houdini sessions")), "shown");
  EXPECT_EQ(session->run("done(!document.querySelector('[data-ended-session-id]') &&"
                         " !document.body.innerText.includes('Houdini crashed'))"),
            Json(true))
      << "no crash notice";

  // Launched again, it crashes: the session shows it.
  ASSERT_EQ(open_tab(*session, "Projects"), "pressed");
  ASSERT_EQ(press(*session, "[data-project-card] button[aria-label='Launch Houdini']"), "clicked");
  ASSERT_TRUE(eventually([&] { return fake_houdini_pids(reports).size() == 2; }, 60s));
  ASSERT_EQ(open_tab(*session, "Sessions"), "pressed");
  ASSERT_EQ(press(*session, "button[aria-label='Python console']"), "clicked");
  ASSERT_EQ(type_into(*session, "textarea[aria-label='Python code']",
                      "import os, signal; os.kill(os.getppid(), signal.SIGSEGV)"),
            "typed");
  ASSERT_EQ(click_button(*session, "Run"), "clicked");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini crashed")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Houdini for Forest ended")), "shown");
  // The call the crash broke has answered (its console runs again, or went with its row): the
  // status bar tells the crash, not the broken call.
  EXPECT_EQ(wait_until(*session, "![...document.querySelectorAll('button')].some((b) =>"
                                 " b.textContent.startsWith('Running')) && 'answered'"),
            "answered");
  const std::string status = "document.querySelector('[data-testid=status-toast] .truncate')"
                             "?.textContent ?? ''";
  EXPECT_EQ(session->run("done(" + status + ")").get<std::string>().rfind("Houdini crashed", 0), 0u)
      << session->run("done(" + status + ")").dump();
  // It stays until the user has seen it.
  ASSERT_EQ(open_tab(*session, "Projects"), "pressed");
  ASSERT_EQ(open_tab(*session, "Sessions"), "pressed");
  EXPECT_EQ(wait_until(*session, "document.querySelector('[data-ended-session-id]') && 'shown'"),
            "shown");
  // Kept beside the next one, and both dismissed together.
  ASSERT_NO_FATAL_FAILURE(
      a_houdini_that_exits_at_once(*session, home_.path() / ".brackenfold/houdini/hfs20.5.410"));

  journey_scope_switch::visit_the_organization(*session, *kit);

  // An agent's headless run of another project brings Core Lib into the store; Forest gets it in
  // its editor afterwards and does not launch again before the service goes down.
  const Json baked = headless_run_in_new_project(*session, remote_api_port_, "Clouds",
                                                 Json::array({"acme/core-lib"}), "print('baked')");
  EXPECT_EQ(baked.value("stdout", ""), "baked\n");
  EXPECT_FALSE(baked.contains("kept_installed_packages"));
  ASSERT_EQ(press(*session, "[data-project-card][aria-label='Forest']"), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Edit Project")), "shown");
  ASSERT_EQ(click_control(*session, "Add Packages"), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Add Selected")), "shown");
  ASSERT_EQ(click_control(*session, "Core Lib"), "clicked");
  // The picker counts the project's packages with the new one.
  ASSERT_EQ(click_control(*session, "Add Selected (2)"), "clicked");
  ASSERT_EQ(wait_until(*session, "document.querySelector('[data-package=\"acme/core-lib\"]')"
                                 " && 'listed'"),
            "listed");
  ASSERT_EQ(click_control(*session, "Back to projects"), "clicked");
  EXPECT_TRUE(eventually([&] {
    const auto stored = kit->projects().stored();
    return std::any_of(stored.begin(), stored.end(), [](const Json& project) {
      return project.value("name", "") == "Forest" &&
             project.value("packageIds", Json::array()).dump().find("acme/core-lib") !=
                 std::string::npos;
    });
  })) << "the added package reaches the service";

  // The service goes down: an edit is kept on this computer, and the status bar says it waits.
  const int port = kit->cloud().port();
  kit.reset();
  journey_scope_switch::revisit_the_organization_offline(*session);
  ASSERT_EQ(open_tab(*session, "Projects"), "pressed");
  ASSERT_EQ(press(*session, "[data-project-card][aria-label='Forest']"), "clicked");
  ASSERT_EQ(wait_until(*session, page_shows("Edit Project")), "shown");
  // The editor fills its fields once the project is read; typed before, the name would be lost.
  ASSERT_EQ(wait_until(*session, "document.querySelector(\"input[placeholder='My Project']\")"
                                 "?.value === 'Forest' && 'filled'"),
            "filled");
  ASSERT_EQ(type_into(*session, "input[placeholder='My Project']", "Forest at Night"), "typed");
  ASSERT_EQ(wait_until(*session, "document.querySelector(\"input[placeholder='My Project']\")"
                                 "?.value === 'Forest at Night' && 'kept'"),
            "kept");
  ASSERT_EQ(click_control(*session, "Back to projects"), "clicked");
  EXPECT_EQ(wait_for_sync(*session, card("Forest at Night") + " && 'listed'"), "listed");
  EXPECT_EQ(wait_for_sync(*session, page_shows("1 project waiting to sync")), "shown");

  // Still without the service (and its registry), the prepared project launches with the
  // packages installed here, the one added since its last launch too, and says so.
  ASSERT_EQ(press(*session, card_button("Forest at Night", "Launch Houdini")), "clicked");
  EXPECT_EQ(wait_for_sync(*session, page_shows("Houdini launched with the installed packages")),
            "shown")
      << session->run("done(document.body.innerText)").dump();
  EXPECT_EQ(wait_until(*session, page_shows("acme/pyro-tools 1.0.0, acme/core-lib 1.2.0.")),
            "shown");

  // A project made while the service is down, never prepared, launches and runs headless with
  // the session bridge package installed here.
  const auto dawn = make_project(*session, remote_api_port_, "Dawn");
  ASSERT_EQ(dawn.status, 200) << dawn.body;
  ASSERT_EQ(press(*session, card_button("Dawn", "Launch Houdini")), "clicked");
  EXPECT_EQ(wait_for_sync(*session, page_shows("were used: brackenfold/brackenfold 1.0.0.")),
            "shown")
      << session->run("done(document.body.innerText)").dump();
  const auto dawn_run = run_headless(*session, remote_api_port_, dawn, "print(6*7)");
  ASSERT_EQ(dawn_run.status, 200) << dawn_run.body;
  EXPECT_EQ(Json::parse(dawn_run.body).value("stdout", ""), "42\n");
  EXPECT_EQ(Json::parse(dawn_run.body)["kept_installed_packages"],
            Json::array({"brackenfold/brackenfold@1.0.0"}));
  // One that pins Core Lib to a range runs with the newest version installed inside it.
  const Json dusk = headless_run_in_new_project(*session, remote_api_port_, "Dusk",
                                                Json::array({"acme/core-lib@^1.0"}), "print(6*7)");
  EXPECT_EQ(dusk.value("stdout", ""), "42\n");
  EXPECT_EQ(dusk["kept_installed_packages"],
            Json::array({"brackenfold/brackenfold@1.0.0", "acme/core-lib@1.2.0"}));

  // Back on the same port with what it kept; the edit reaches it by itself, with no click, so
  // it may already be there beside the project it renames.
  kit = std::make_unique<fakes::KitService>(
      fakes::KitOptions{.port = port, .state = state, .slow = false});
  ASSERT_TRUE(kit->listening());
  const auto kept = kit->projects().stored();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept[0].value("houdiniVersion", ""), "20.5.410");
  EXPECT_EQ(
      wait_for_sync(*session, "!document.querySelector('[data-testid=sync-pending]') && 'synced'"),
      "synced");
  EXPECT_TRUE(eventually([&] {
    const auto stored = kit->projects().stored();
    return std::any_of(stored.begin(), stored.end(), [](const Json& project) {
      return project.value("name", "") == "Forest at Night";
    });
  })) << "the offline edit reaches the service";
  end_fake_houdinis(reports, fs::canonical(home_.path() / ".brackenfold/houdini"));
}

} // namespace journey_ui_test
