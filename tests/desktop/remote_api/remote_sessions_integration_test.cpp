// Launches, headless runs, organizations and sessions driven over /v1/invoke against a fake
// Houdini, the fake cloud service and the fake uv: the answers carry the data the front-end's
// commands give, with byte-sorted keys, the sessions a remote launch starts are followed and
// steered, and Python requirements resolve without the package index from uv's cache.
#include "desktop/launch/houdini_launch/launch_fixture.hpp"

#include "base/codec/value.hpp"
#include "desktop/commands/sessions/session_commands.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/remote_api/server.hpp"
#include "fakes/fake_uv.hpp"
#include "fakes/free_port.hpp"
#include "fakes/package_folders.hpp"
#include "http_exchange.hpp"
#include "zel/core/python/managed_python.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace remote_api_test {
namespace {

using launch_test::eventually;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// A command's answer: its status and its body, also read as JSON (discarded when it is not).
struct Invoked {
  int status = 0;
  std::string body;
  Json json;
};

class RemoteSessions : public launch_test::LaunchFixture {
protected:
  void SetUp() override {
    auto started = desktop::remote_api::remote_api_server(app.handle(), *runtime, port);
    ASSERT_TRUE(started.has_value()) << started.error();
    server = *started;
  }
  void TearDown() override {
    if (server)
      server->signal_shutdown();
  }

  Invoked invoke(const std::string& command, const Json& args = Json::object()) {
    const std::string body = Json{{"command", command}, {"args", args}}.dump();
    const auto answer = remote_api_test::exchange(
        port, format_request(Request{
                  .method = "POST",
                  .path = "/v1/invoke",
                  .host = "127.0.0.1:" + std::to_string(port),
                  .extra_headers = "Authorization: Bearer " +
                                   *desktop::settings::get_or_create_remote_api_token() + "\r\n",
                  .body = body}));
    return {answer.status, answer.body, Json::parse(answer.body, nullptr, false)};
  }
  // The front-end's listing of the sessions, as a JSON value.
  Json front_end_sessions() {
    auto listed = desktop::commands::sessions_list(context());
    EXPECT_TRUE(listed.has_value());
    return listed ? base::codec::to_value(*listed) : Json();
  }
  Json session_of(const std::string& id) {
    for (const auto& item : invoke("sessions_list").json)
      if (item["sessionId"] == id)
        return item;
    return Json();
  }

  std::uint16_t port = fakes::free_loopback_port();
  std::shared_ptr<desktop::settings::RemoteApiServerHandle> server;
};

// Every object of the answer leaves with its members in byte order.
void expect_sorted(const Invoked& answer) {
  EXPECT_EQ(answer.json.dump(), answer.body);
}

TEST_F(RemoteSessions, ARemoteLaunchIsFollowedAndSteeredThroughItsSession) {
  add_project("p1");
  EXPECT_EQ(invoke("sessions_list").body, "[]");

  const auto launched = invoke("launch_project", {{"project_id", "p1"}, {"profiler", nullptr}});
  ASSERT_EQ(launched.status, 200) << launched.body;
  expect_sorted(launched);
  EXPECT_EQ(launched.json["success"], true);
  EXPECT_EQ(launched.json["reportPath"], nullptr);
  EXPECT_EQ(launched.json["error"], nullptr);
  ASSERT_TRUE(launched.json["processId"].is_number_unsigned());
  const int pid = launched.json["processId"].get<int>();

  std::string id;
  ASSERT_TRUE(eventually([&] {
    const auto listed = invoke("sessions_list").json;
    if (listed.size() != 1 || listed[0]["state"] != "running")
      return false;
    id = listed[0]["sessionId"];
    return true;
  }));
  const auto listed = invoke("sessions_list");
  expect_sorted(listed);
  EXPECT_EQ(listed.json, front_end_sessions());
  EXPECT_EQ(listed.json[0]["pid"], pid);
  EXPECT_EQ(listed.json[0]["projectName"], "Shot p1");
  EXPECT_EQ(listed.json[0]["useDevOverrides"], false);
  EXPECT_FALSE(listed.json[0].contains("customName"));
  EXPECT_FALSE(listed.json[0].contains("token")) << "the capability token stays inside";

  const auto printed =
      invoke("sessions_exec_python", {{"session_id", id}, {"code", "print(1+1)\n1+2"}});
  ASSERT_EQ(printed.status, 200) << printed.body;
  EXPECT_EQ(printed.body, R"({"result":3,"stderr":"","stdout":"2\n"})");
  const auto raised =
      invoke("sessions_exec_python", {{"session_id", id}, {"code", "raise ValueError('no')"}});
  ASSERT_EQ(raised.status, 200) << raised.body;
  EXPECT_EQ(raised.json["error"], "ValueError: no");
  EXPECT_FALSE(raised.json.contains("result"));
  EXPECT_NE(raised.json["traceback"].get<std::string>().find("Traceback"), std::string::npos);

  // Without params (or with null) the bridge is given an empty object.
  const auto pinged = invoke("sessions_bridge_call",
                             {{"session_id", id}, {"method", "admin.ping"}, {"params", nullptr}});
  ASSERT_EQ(pinged.status, 200) << pinged.body;
  EXPECT_EQ(pinged.json, (Json{{"ok", true}, {"pid", pid}}));
  EXPECT_EQ(fakes::fake_houdini_rpc_log(reports, pid).back()["params"], Json::object());

  ASSERT_EQ(invoke("sessions_set_name", {{"session_id", id}, {"name", "  Lighting  "}}).body,
            "null");
  EXPECT_EQ(session_of(id)["customName"], "Lighting");
  ASSERT_EQ(invoke("sessions_set_name", {{"session_id", id}}).body, "null");
  EXPECT_FALSE(session_of(id).contains("customName"));

  // This process's Houdini shows no window (and the test may have no display at all).
  const auto focus = invoke("sessions_focus", {{"session_id", id}});
  EXPECT_EQ(focus.status, 400);
  EXPECT_EQ(focus.json["error"]["message"], "No visible Houdini window found for this session yet");

  const auto killed = invoke("sessions_kill", {{"session_id", id}});
  ASSERT_EQ(killed.status, 200) << killed.body;
  EXPECT_EQ(killed.body, "null");
  ASSERT_TRUE(eventually([&] { return session_of(id)["exit"].is_object(); }));
  const auto gone = invoke("sessions_exec_python", {{"session_id", id}, {"code", "1"}});
  EXPECT_EQ(gone.json["error"]["message"],
            "Session has exited; the in-Houdini bridge is no longer reachable");
}

TEST_F(RemoteSessions, ARestartRelaunchesTheProjectInTheSessionsMode) {
  add_project("p1");
  const auto first = invoke("launch_project", {{"project_id", "p1"}, {"use_dev_overrides", false}});
  ASSERT_EQ(first.status, 200) << first.body;
  std::string id;
  ASSERT_TRUE(eventually([&] {
    const auto listed = invoke("sessions_list").json;
    if (listed.size() != 1)
      return false;
    id = listed[0]["sessionId"];
    return true;
  }));
  const auto restarted = invoke("sessions_restart", {{"session_id", id}});
  ASSERT_EQ(restarted.status, 200) << restarted.body;
  expect_sorted(restarted);
  EXPECT_EQ(restarted.json["success"], true);
  EXPECT_NE(restarted.json["processId"], first.json["processId"]);
  const int old_pid = first.json["processId"].get<int>();
  EXPECT_TRUE(eventually([&] { return !platform::is_alive(old_pid); }))
      << "the old process was ended";
}

TEST_F(RemoteSessions, SessionCommandsRefuseUnknownSessionsAndBadArguments) {
  const std::pair<std::string, Json> unknown[] = {
      {"sessions_kill", {{"session_id", "nope"}}},
      {"sessions_focus", {{"session_id", "nope"}}},
      {"sessions_restart", {{"session_id", "nope"}}},
      {"sessions_set_name", {{"session_id", "nope"}, {"name", "x"}}},
      {"sessions_bridge_call", {{"session_id", "nope"}, {"method", "admin.ping"}}},
      {"sessions_exec_python", {{"session_id", "nope"}, {"code", "1"}}},
  };
  for (const auto& [command, args] : unknown) {
    const auto answer = invoke(command, args);
    EXPECT_EQ(answer.status, 400) << command;
    EXPECT_EQ(answer.body, R"({"error":{"code":"validation_error","message":"Unknown session"}})")
        << command;
  }
  // The arguments are read before the session is looked up.
  const auto nameless = invoke("sessions_exec_python", {{"session_id", "nope"}});
  EXPECT_EQ(nameless.json["error"]["message"],
            "invalid argument 'code': invalid type: null, expected a string");

  EXPECT_EQ(invoke("sessions_list_autosaves").body, "[]");
  const auto recover = invoke("sessions_recover", {{"path", "/tmp/none.hip"}});
  EXPECT_EQ(recover.status, 400);
  EXPECT_EQ(recover.json["error"]["message"], "path is not a recognized recovery candidate");
}

TEST_F(RemoteSessions, LaunchRefusalsComeBackAsTheLaunchGivesThem) {
  add_project("p1");
  // " nSight " is Nsight Systems, which this machine does not have.
  const auto profiled = invoke("launch_project", {{"project_id", "p1"}, {"profiler", " nSight "}});
  EXPECT_EQ(profiled.status, 500);
  EXPECT_EQ(profiled.json["error"]["message"],
            "Failed to launch Houdini under profiler 'nsys': No such file or directory. Is 'nsys' "
            "installed and on PATH?");
  const auto blank = invoke("launch_project", {{"project_id", "p1"}, {"profiler", "  "}});
  EXPECT_EQ(blank.status, 400);
  EXPECT_EQ(blank.json["error"]["message"],
            "profiler 'custom' requires a 'program' (the wrapper executable to run)");
  // A malformed list fails even when no profiler is given.
  const auto bad_list =
      invoke("launch_project", {{"project_id", "p1"}, {"profiler_args", Json::array({"-x", 1})}});
  EXPECT_EQ(bad_list.json["error"]["message"],
            "invalid argument 'profiler_args': invalid type: integer `1`, expected a string");
  // An id that names no project is named as such: it may have been meant as a personal one.
  const auto unknown = invoke("launch_project", {{"project_id", "nope"}});
  EXPECT_NE(unknown.status, 200);
  EXPECT_EQ(unknown.json["error"]["message"], "Project not found: nope");
  EXPECT_TRUE(registry().snapshot_sessions().empty());
}

TEST_F(RemoteSessions, HythonRunsAnswerWithTheirOutputInSnakeCase) {
  add_project("p1");
  const auto run = invoke("run_hython", {{"project_id", "p1"},
                                         {"code", "import sys\nprint(sys.argv[1:])"},
                                         {"args", Json::array({"a", "b c"})},
                                         {"max_memory_mb", 0}});
  ASSERT_EQ(run.status, 200) << run.body;
  expect_sorted(run);
  EXPECT_EQ(run.json["exit_code"], 0);
  EXPECT_EQ(run.json["stdout"], "['a', 'b c']\n");
  EXPECT_EQ(run.json["stderr"], "");
  EXPECT_EQ(run.json["timed_out"], false);
  EXPECT_EQ(run.json["mem_killed"], false);
  EXPECT_EQ(run.json["hython_path"], install.hython().string());
  EXPECT_TRUE(run.json["duration_ms"].is_number_unsigned());
  EXPECT_TRUE(run.json["peak_memory_mb"].is_number_unsigned());

  const std::pair<Json, std::string> refusals[] = {
      {{{"project_id", "p1"}}, "run_hython: one of `code` or `script_path` is required"},
      {{{"project_id", "p1"}, {"code", "1"}, {"script_path", "/x.py"}},
       "run_hython: provide either `code` or `script_path`, not both"},
      {{{"project_id", "p1"}, {"script_path", "/no/such.py"}},
       "run_hython: script not found: /no/such.py"},
  };
  for (const auto& [args, message] : refusals) {
    const auto refused = invoke("run_hython", args);
    EXPECT_EQ(refused.status, 400) << args.dump();
    EXPECT_EQ(refused.json["error"]["message"], message) << args.dump();
  }
}

// Every launch and hython run resolves the Python requirements of the project's packages; with
// the package index out of reach, the same resolution runs from uv's cache and the environment
// made before serves. A requirement the cache never saw ends the run, named.
TEST_F(RemoteSessions, PythonRequirementsResolveFromUvsCacheWithoutTheIndex) {
  {
    std::lock_guard lock(zel::core::managed_python_cache().mutex);
    zel::core::managed_python_cache().installed.clear();
  }
  fakes::FakeUvRelease uv_release;
  fakes::FakeUvScript uv(home.path() / "fake-uv",
                         {{"numpy", {"1.26.4"}}, {"requests", {"2.31.0"}}});
  env.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  for (const auto& [slug, requirement] :
       {std::pair<std::string, std::string>{"ml", "numpy = '>=1.24'"}, {"web", "requests = '*'"}}) {
    const std::string name = "acme/" + slug;
    cloud.answer("/v1/registry/packages/" + name, 200,
                 R"({"versions":[{"name":")" + name +
                     R"(","vers":"1.0.0","dl":"https://dl.example/x.zip"}]})");
    fakes::write_package(home.path() / ".zel" / "packages" / (slug + "@1.0.0"), name, "1.0.0", {},
                         "[python_dependencies]\n" + requirement + "\n");
    add_project(slug, "20.5", [&](desktop::Project& p) { p.package_ids = {name}; });
  }
  const auto compiles = [&] {
    std::vector<std::vector<std::string>> out;
    for (const auto& run : uv.runs())
      if (run.args[0] != "python")
        out.push_back(run.args);
    return out;
  };

  const auto online = invoke("launch_project", {{"project_id", "ml"}});
  ASSERT_EQ(online.status, 200) << online.body;
  ASSERT_EQ(online.json["success"], true) << online.body;
  ASSERT_EQ(compiles().size(), 3u) << "compile, venv, install";
  EXPECT_EQ(compiles()[0].size(), 5u);

  env.set("FAKE_UV_INDEX_UNREACHABLE", "1");
  uv.clear_runs();
  const auto launched = invoke("launch_project", {{"project_id", "ml"}});
  ASSERT_EQ(launched.status, 200) << launched.body;
  EXPECT_EQ(launched.json["success"], true) << launched.body;
  const auto ran = invoke("run_hython", {{"project_id", "ml"}, {"code", "print('ok')"}});
  ASSERT_EQ(ran.status, 200) << ran.body;
  EXPECT_EQ(ran.json["stdout"], "ok\n");
  const auto runs = compiles();
  ASSERT_EQ(runs.size(), 4u) << "two resolutions, each tried online, then offline; no environment";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i][1], "compile");
    EXPECT_EQ(runs[i].back() == "--offline", i % 2 == 1);
  }

  const auto uncached = invoke("launch_project", {{"project_id", "web"}});
  EXPECT_NE(uncached.status, 200);
  EXPECT_EQ(uncached.json["error"]["message"],
            "Failed to install packages for project 'Shot web': Python dependency resolution "
            "failed: The Python package index cannot be reached, and uv's cache has nothing for "
            "requests; connect once to fetch it");
}

TEST_F(RemoteSessions, AHeadlessRunInFlightHoldsUpNoOtherRequest) {
  add_project("p1");
  const auto started = home.path() / "started";
  const auto gate = home.path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  Invoked ran;
  std::atomic<bool> finished{false};
  std::thread run([&] {
    ran = invoke("run_hython", {{"project_id", "p1"},
                                {"code", fmt::format("open('{}', 'w').close()\nopen('{}').read()",
                                                     started.string(), gate.string())}});
    finished = true;
  });
  // However the checks below end, the run is let through its gate and joined: a script that
  // reaches the gate late, or a check that fails early, must end the test and not the program.
  auto release_run = [&] {
    while (!finished.load()) {
      if (const int writer = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) {
        ::close(writer);
      }
      std::this_thread::sleep_for(10ms);
    }
    run.join();
  };
  // The run prepares the project and starts a Python first, which a loaded machine is slow at.
  if (!eventually([&] { return std::filesystem::exists(started); }, 60s)) {
    release_run();
    FAIL() << "the headless run never started: " << ran.body;
  }
  // One command answered on the connection's thread, one on the pool, while the run waits.
  EXPECT_EQ(invoke("sidefx_install_symbols_status", {{"job_id", "none"}}).status, 400);
  EXPECT_EQ(invoke("sessions_list").body, "[]");
  EXPECT_FALSE(finished.load()) << "the run is still waiting";
  release_run();
  EXPECT_EQ(ran.status, 200) << ran.body;
  EXPECT_EQ(ran.json["exit_code"], 0);
}

TEST_F(RemoteSessions, OrganizationsComeFromTheCloudService) {
  cloud.answer("/v1/organizations", 200,
               R"({"organizations":[{"name":"Acme","slug":"acme","isPersonal":false}]})");
  const auto listed = invoke("org_list");
  ASSERT_EQ(listed.status, 200) << listed.body;
  expect_sorted(listed);
  EXPECT_EQ(listed.body,
            R"({"organizations":[{"avatarUrl":null,"createdAt":null,"description":null,)"
            R"("isPersonal":false,"memberCount":null,"name":"Acme","role":null,"slug":"acme",)"
            R"("updatedAt":null}],"personalOrg":null})");
}

// An error whose status cannot carry a body (a 304 passed on from the cloud) goes out as that
// status without one, and the server keeps serving.
TEST_F(RemoteSessions, AnErrorStatusWithoutBodyIsAnsweredWithoutOne) {
  cloud.answer("/v1/organizations", 304, "");
  const auto refused = invoke("org_list");
  EXPECT_EQ(refused.status, 304);
  EXPECT_EQ(refused.body, "");
  EXPECT_EQ(invoke("sessions_list").body, "[]");
}

} // namespace
} // namespace remote_api_test
