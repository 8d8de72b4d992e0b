// The remote-control API over real HTTP on a loopback port: health, the guard's answers before
// any route, the catalogue and manifest, the invoke endpoint's plain-text refusals and limits,
// dispatch with sorted keys, a token that changes under a running server (here or in another
// writer), and stop and start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop/commands/settings/settings.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/remote_api/handlers/handlers.hpp"
#include "desktop/remote_api/invoke.hpp"
#include "desktop/remote_api/remote_commands.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/test_time.hpp"
#include "remote_api_fixture.hpp"

namespace remote_api_test {
namespace {

using desktop::settings::RemoteApiControl;

using RemoteApi = RemoteApiFixture;

TEST_F(RemoteApi, HealthNeedsNoTokenButTheGuardComesFirst) {
  const auto health = send(Request{});
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, R"({"ok":true,"service":"brackenfold-desktop","version":"0.49.3"})");
  EXPECT_NE(health.headers.find("application/json"), std::string::npos);

  const auto origin = send(Request{.extra_headers = "Origin: null\r\n"});
  EXPECT_EQ(origin.status, 403);
  EXPECT_EQ(origin.body, R"({"error":{"message":"browser Origin not allowed"}})");
  EXPECT_EQ(send(Request{.host = "localhost"}).status, 200);
  EXPECT_EQ(send(Request{.host = "127.0.0.2:" + std::to_string(port)}).status, 403);
}

TEST_F(RemoteApi, UnknownPathsAndMethodsAnswerOnlyBehindTheToken) {
  const auto no_token = get("/v1/elsewhere", false);
  EXPECT_EQ(no_token.status, 401);
  EXPECT_NE(no_token.body.find("missing bearer token: "), std::string::npos);

  const auto missing = get("/v1/elsewhere");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "");
  const std::string auth = "Authorization: Bearer " + token() + "\r\n";
  EXPECT_EQ(send(Request{.method = "POST", .path = "/v1/health", .extra_headers = auth}).status,
            405);
  EXPECT_EQ(get("/v1/invoke").status, 405);
  EXPECT_EQ(get("/v1/commands?x=1").status, 200);
}

TEST_F(RemoteApi, ARegeneratedTokenAppliesFromTheNextRequest) {
  const std::string old_token = token();
  const std::string auth = "Authorization: Bearer " + old_token + "\r\n";
  EXPECT_EQ(send(Request{.path = "/v1/commands", .extra_headers = auth}).status, 200);
  const auto fresh = desktop::commands::regenerate_remote_api_token({});
  ASSERT_TRUE(fresh);
  const auto refused = send(Request{.path = "/v1/commands", .extra_headers = auth});
  EXPECT_EQ(refused.status, 401);
  EXPECT_NE(refused.body.find("bearer token rejected: "), std::string::npos);
  EXPECT_EQ(get("/v1/commands").status, 200);
}

TEST_F(RemoteApi, ATokenChangedByAnotherWriterAppliesOnceSeen) {
  const std::string old_token = token();
  const std::string new_token(64, 'a');
  const auto status_with = [this](const std::string& bearer) {
    return send(Request{.path = "/v1/commands",
                        .extra_headers = "Authorization: Bearer " + bearer + "\r\n"})
        .status;
  };
  ASSERT_EQ(status_with(old_token), 200);
  // As another process writes it: over a connection of its own, past the settings store.
  {
    auto db = desktop::db::open_db();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute("UPDATE meta SET value = ?1 WHERE key = ?2", new_token,
                            std::string_view("remote_api_token")));
  }
  EXPECT_TRUE(fakes::eventually([&] { return status_with(old_token) == 401; }));
  EXPECT_EQ(status_with(new_token), 200);
  EXPECT_EQ(token(), new_token);
}

TEST_F(RemoteApi, TheCatalogueAndManifestFollowTheTableOrder) {
  const auto commands = nlohmann::json::parse(get("/v1/commands").body);
  ASSERT_EQ(commands["commands"].size(), 46u);
  EXPECT_EQ(commands["commands"].front(), "get_projects");
  EXPECT_EQ(commands["commands"].back(), "set_remote_session_compat");

  const auto manifest = get("/v1/manifest");
  ASSERT_EQ(manifest.status, 200);
  const auto tools = nlohmann::json::parse(manifest.body)["commands"];
  ASSERT_EQ(tools.size(), 46u);
  EXPECT_EQ(tools[0]["input_schema"].dump(),
            R"({"additionalProperties":false,"properties":{},"required":[],"type":"object"})");
  EXPECT_NE(
      manifest.body.find(
          R"("input_schema":{"additionalProperties":false,"properties":{"profiler":{"type":"string"},"profiler_args":{"items":{"type":"string"},"type":"array"},"project_id":{"type":"string"},"use_dev_overrides":{"type":"boolean"}},"required":["project_id"],"type":"object"},"name":"launch_project"})"),
      std::string::npos);
  const auto bridge = std::find_if(tools.begin(), tools.end(), [](const auto& tool) {
    return tool["name"] == "sessions_bridge_call";
  });
  ASSERT_NE(bridge, tools.end());
  EXPECT_EQ((*bridge)["input_schema"]["required"].dump(), R"(["session_id","method"])");
  EXPECT_EQ(
      (*bridge)["input_schema"]["properties"]["params"].dump(),
      R"({"additionalProperties":true,"description":"Request payload (command-specific shape).","type":"object"})");
}

TEST_F(RemoteApi, InvokeRefusesBadBodiesInPlainText) {
  struct Case {
    std::string body;
    std::string content_type;
    int status;
    std::string prefix;
  };
  const std::string deep_ok = std::string(126, '[') + std::string(126, ']');
  const std::string deep_bad = std::string(127, '[') + std::string(127, ']');
  const Case cases[] = {
      {R"({"command":"get_projects"})", "text/plain", 415,
       "Expected request with `Content-Type: application/json`"},
      {R"({"command":"get_projects"})", "", 415,
       "Expected request with `Content-Type: application/json`"},
      {"", "application/json", 400, "Failed to parse the request body as JSON: "},
      {R"({"command":"get_projects"} x)", "application/json", 400,
       "Failed to parse the request body as JSON: "},
      {R"({"command":5})", "application/json", 422,
       "Failed to deserialize the JSON body into the target type: command: invalid type: "
       "integer `5`, expected a string"},
      {R"({"args":{}})", "application/json", 422,
       "Failed to deserialize the JSON body into the target type: missing field `command`"},
      {R"({"command":"a","command":"b"})", "application/json", 422,
       "Failed to deserialize the JSON body into the target type: duplicate field `command`"},
      {R"({"command":"get_projects","args":)" + deep_bad + "}", "application/json", 400,
       "Failed to parse the request body as JSON: recursion limit exceeded"},
      {R"({"command":"get_projects","args":)" + deep_ok + "}", "application/json", 200, "["},
      {R"({"command":"get_projects"})", "application/json; charset=utf-8", 200, "["},
      {R"({"command":"get_projects"})", "application/vnd.api+json", 200, "["},
      {R"(["get_projects"])", "application/json", 200, "["},
  };
  for (const Case& c : cases) {
    const auto answer = invoke(c.body, c.content_type);
    EXPECT_EQ(answer.status, c.status) << c.body.substr(0, 60);
    EXPECT_TRUE(answer.body.starts_with(c.prefix)) << c.body.substr(0, 60) << " -> " << answer.body;
    if (c.status != 200) {
      EXPECT_NE(answer.headers.find("text/plain; charset=utf-8"), std::string::npos);
    }
  }
}

TEST_F(RemoteApi, TheBodyLimitIsFourMebibytes) {
  const std::string head = R"({"command":"get_projects","args":")";
  const std::string tail = "\"}";
  const std::string at_limit = head + std::string(4194304 - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(at_limit.size(), 4194304u);
  EXPECT_EQ(invoke(at_limit).status, 200);
  const auto over = invoke(head + std::string(4194305 - head.size() - tail.size(), 'x') + tail);
  EXPECT_EQ(over.status, 413);
  EXPECT_EQ(over.body, "Failed to buffer the request body: length limit exceeded");
}

TEST_F(RemoteApi, DispatchFindsCommandsByExactNameAndReportsArgumentErrors) {
  fakes::CapturingLog log;
  struct Case {
    std::string body;
    int status;
    std::string body_text;
  };
  const Case cases[] = {
      {R"({"command":"GET_PROJECTS"})", 400,
       R"j({"error":{"code":"validation_error","message":"unknown or unsupported command 'GET_PROJECTS' (GET /v1/commands lists supported names)"}})j"},
      {R"({"command":""})", 400,
       R"j({"error":{"code":"validation_error","message":"unknown or unsupported command '' (GET /v1/commands lists supported names)"}})j"},
      {R"({"command":"sessions_kill"})", 400,
       R"({"error":{"code":"validation_error","message":"invalid argument 'session_id': invalid type: null, expected a string"}})"},
      {R"({"command":"sessions_kill","args":["abc"]})", 400,
       R"({"error":{"code":"validation_error","message":"invalid argument 'session_id': invalid type: null, expected a string"}})"},
      {R"({"command":"run_hython","args":{"project_id":"p","timeout_secs":-1}})", 400,
       R"({"error":{"code":"validation_error","message":"invalid argument 'timeout_secs': invalid value: integer `-1`, expected u64"}})"},
      {R"({"command":"run_hython","args":{"project_id":"p","args":["a",5]}})", 400,
       R"({"error":{"code":"validation_error","message":"invalid argument 'args': invalid type: integer `5`, expected a string"}})"},
      {R"({"command":"launch_project","args":{"project_id":"p","use_dev_overrides":"true"}})", 400,
       R"({"error":{"code":"validation_error","message":"invalid argument 'use_dev_overrides': invalid type: string \"true\", expected a boolean"}})"},
      {R"({"command":"set_autostart","args":{}})", 400,
       R"({"error":{"code":"validation_error","message":"invalid argument 'enabled': invalid type: null, expected a boolean"}})"},
      {R"({"command":"get_remote_session_compat","extra":1,"args":{"x":1}})", 200, "true"},
  };
  for (const Case& c : cases) {
    const auto answer = invoke(c.body);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(answer.body, c.body_text) << c.body;
  }
  const auto floating =
      invoke(R"({"command":"run_hython","args":{"project_id":"p","timeout_secs":30.0}})");
  EXPECT_EQ(floating.status, 400);
  EXPECT_NE(floating.body.find("invalid argument 'timeout_secs': invalid type: floating point"),
            std::string::npos);
  bool logged = false;
  for (const auto& record : log.records())
    logged |= record.message == "Remote API: invoke 'GET_PROJECTS'";
  EXPECT_TRUE(logged);
}

TEST_F(RemoteApi, ABadPackageNameIsTheCallersMistakeAnsweredWithItsReason) {
  // Nothing is listening there: a name that got as far as the registries would fail otherwise.
  fakes::ScopedEnv cloud{"BF_CLOUD_API_ORIGIN", "http://127.0.0.1:9"};
  const auto answer =
      invoke(R"({"command":"zel_get_package_versions","args":{"package_name":"acme/pyro tools"}})");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body,
            R"({"error":{"code":"validation_error","message":"Invalid package name: 'pyro tools' )"
            R"(in package path 'acme/pyro tools' must be lowercase ASCII alphanumeric or )"
            R"(hyphens, with no leading or trailing hyphen"}})");
}

desktop::remote_api::HandlerResult throwing_handler(const webview::AppHandle&, nlohmann::json) {
  throw std::runtime_error("Is a directory");
}

TEST_F(RemoteApi, AnExceptionOutOfAHandlerIsAnsweredAsAnInternalErrorAndLogged) {
  fakes::CapturingLog log;
  const desktop::remote_api::RemoteCommand command{"explode", "", {}, &throwing_handler};
  const auto answer = desktop::remote_api::run_remote_command(command, app->handle(), {});
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, desktop::ErrorCode::InternalError);
  EXPECT_EQ(answer.error().message, "Command explode failed unexpectedly: Is a directory");
  bool logged = false;
  for (const auto& record : log.records())
    logged |= record.message == "Remote API: 'explode' failed unexpectedly: Is a directory";
  EXPECT_TRUE(logged);
}

TEST_F(RemoteApi, ProjectsRoundTripWithSortedKeys) {
  const auto created = invoke(
      R"({"command":"create_project","args":{"request":{"name":"Shot","houdiniVersion":"20.5.410","platform":"Windows"}}})");
  ASSERT_EQ(created.status, 200) << created.body;
  const auto project = nlohmann::json::parse(created.body);
  EXPECT_EQ(project["platform"], "windows");
  const auto listed = invoke(R"({"command":"get_projects"})");
  ASSERT_EQ(listed.status, 200);
  EXPECT_EQ(nlohmann::json::parse(listed.body), nlohmann::json::array({project}));
  // Object members leave in byte order whatever order the record declares.
  EXPECT_EQ(nlohmann::json::parse(listed.body).dump(), listed.body);

  const auto missing = invoke(R"({"command":"create_project","args":{"request":{"name":"x"}}})");
  EXPECT_EQ(missing.status, 400);
  EXPECT_EQ(
      missing.body,
      R"({"error":{"code":"validation_error","message":"invalid argument 'request': missing field `houdiniVersion`"}})");
}

TEST_F(RemoteApi, UpdateTakesTheArrayFormWithItsLastFourLeftOff) {
  const auto created = invoke(
      R"({"command":"create_project","args":{"request":{"name":"Shot","houdiniVersion":"20.5.410","description":"d","bannerUrl":"https://b"}}})");
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string id = nlohmann::json::parse(created.body)["id"];
  // `id`, a new name, a cleared description, then nulls up to the wanted length.
  const auto update = [&](std::size_t length, const nlohmann::json& banner = nullptr) {
    nlohmann::json request = nlohmann::json::array({id, "Renamed", nullptr});
    while (request.size() < length)
      request.push_back(request.size() == 13 ? banner : nlohmann::json());
    return invoke(
        nlohmann::json{{"command", "update_project"}, {"args", {{"request", request}}}}.dump());
  };
  for (const std::size_t length : {13u, 16u}) {
    const auto updated = update(length, "https://b2");
    ASSERT_EQ(updated.status, 200) << length << ": " << updated.body;
    const auto project = nlohmann::json::parse(updated.body);
    EXPECT_EQ(project["name"], "Renamed");
    EXPECT_EQ(project["description"], nullptr);
    EXPECT_EQ(project["bannerUrl"], length == 13 ? "https://b" : "https://b2") << "left off: kept";
  }
  const auto refusal = [](const std::string& message) {
    return R"({"error":{"code":"validation_error","message":"invalid argument 'request': )" +
           message + R"("}})";
  };
  // A short array misses the required position at its own length.
  const std::pair<std::size_t, std::string> refused[] = {
      {3, "invalid length 3, expected struct UpdateProjectRequest with 17 elements"},
      {5, "invalid length 5, expected struct UpdateProjectRequest with 17 elements"},
      {12, "invalid length 12, expected struct UpdateProjectRequest with 17 elements"},
      {18, "invalid length 18, expected fewer elements in array"},
  };
  for (const auto& [length, message] : refused) {
    const auto answer = update(length);
    EXPECT_EQ(answer.status, 400) << length;
    EXPECT_EQ(answer.body, refusal(message)) << length;
  }
  // Two bad elements, `name` (position 1) and `envVarMethods` (position 9, first by key): the
  // array reports the first by position, whatever its length.
  for (const std::size_t length : {13u, 16u, 17u}) {
    nlohmann::json request = nlohmann::json::array({id, 5});
    while (request.size() < length)
      request.push_back(request.size() == 9 ? nlohmann::json(5) : nlohmann::json());
    const auto answer = invoke(
        nlohmann::json{{"command", "update_project"}, {"args", {{"request", request}}}}.dump());
    EXPECT_EQ(answer.body, refusal("invalid type: integer `5`, expected a string")) << length;
  }
}

TEST_F(RemoteApi, SymbolInstallsRunAsJobsThatClientsPoll) {
  const auto empty =
      invoke(R"({"command":"sidefx_install_symbols","args":{"version":"21.0","build_number":""}})");
  EXPECT_EQ(empty.status, 400);
  EXPECT_NE(empty.body.find("version and build_number are required"), std::string::npos);
  const auto unknown =
      invoke(R"({"command":"sidefx_install_symbols_status","args":{"job_id":"symbols-1-2"}})");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_NE(unknown.body.find("unknown symbols install job 'symbols-1-2'"), std::string::npos);
  const auto bad_org = invoke(
      R"({"command":"sidefx_install_symbols","args":{"version":"21.0","build_number":"440","organization":5}})");
  EXPECT_EQ(bad_org.status, 400);

  const auto started = invoke(
      R"({"command":"sidefx_install_symbols","args":{"version":"21.0","build_number":"440"}})");
  ASSERT_EQ(started.status, 200);
  EXPECT_EQ(started.body, R"({"error":null,"job_id":"symbols-21.0-440","status":"running"})");
  // No such install here: the job ends failed, with the install's message.
  nlohmann::json status;
  fakes::eventually([&] {
    status = nlohmann::json::parse(
        invoke(
            R"({"command":"sidefx_install_symbols_status","args":{"job_id":"symbols-21.0-440"}})")
            .body);
    return status["status"] != "running";
  });
  EXPECT_EQ(status["status"], "failed");
  EXPECT_TRUE(status["error"].is_string());
}

// A command that comes in once the application has ended, before its server has stopped, finds
// nobody to run it: the answer is a bare 503, whether its body was read where it came in or,
// being large, where commands run.
TEST_F(RemoteApi, ACommandAfterTheApplicationHasEndedIsAnsweredUnavailable) {
  std::optional<fakes::HeadlessApp> ended(std::in_place);
  const std::uint16_t ended_port = fakes::free_loopback_port();
  auto server = desktop::remote_api::remote_api_server(ended->handle(), *runtime, ended_port);
  ASSERT_TRUE(server.has_value()) << server.error();
  ended.reset();
  const std::string small = R"({"command":"get_remote_session_compat","args":{}})";
  const std::string large = R"({"command":"get_remote_session_compat","args":{"pad":")" +
                            std::string(100'000, 'x') + R"("}})";
  for (const std::string* body : {&small, &large}) {
    const auto answer = remote_api_test::exchange(
        ended_port,
        format_request(Request{.method = "POST",
                               .path = "/v1/invoke",
                               .host = "127.0.0.1:" + std::to_string(ended_port),
                               .extra_headers = "Authorization: Bearer " + token() + "\r\n",
                               .body = *body}));
    EXPECT_EQ(answer.status, 503) << body->size() << " bytes";
    EXPECT_EQ(answer.body, "") << body->size() << " bytes";
  }
  (*server)->signal_shutdown();
}

// The programs beside the application, and a user who is not signed in and so cannot open
// Settings, find the token in its file whenever the API runs.
TEST_F(RemoteApi, TheRunningApiKeepsItsTokenInItsFile) {
  const auto file = home.path() / ".brackenfold" / "remote-api-token";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(fakes::read_file(file), token());
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto fresh = desktop::commands::regenerate_remote_api_token({});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fakes::read_file(file), *fresh);
  // Gone from under a running API, it is back once the API is switched on again.
  std::filesystem::remove(file);
  const auto handle = app->handle();
  ASSERT_TRUE(desktop::commands::set_remote_api_enabled({&handle}, true));
  EXPECT_EQ(fakes::read_file(file), *fresh);
}

TEST_F(RemoteApi, StopThenStartBindsAgainAtOnce) {
  auto& control = app->handle().state<RemoteApiControl>();
  EXPECT_TRUE(control.is_running());
  desktop::settings::start_remote_api(app->handle()); // a second start binds nothing more
  desktop::settings::stop_remote_api(app->handle());
  EXPECT_FALSE(control.is_running());
  // The old listener closes on its own task shortly after it is told.
  EXPECT_TRUE(
      fakes::eventually([&] { return send(Request{}).status == 0; }, std::chrono::seconds(1)));
  desktop::settings::start_remote_api(app->handle());
  EXPECT_TRUE(control.is_running());
  EXPECT_EQ(send(Request{}).status, 200);
}

TEST_F(RemoteApi, APortInUseIsLoggedAndLeavesTheApiStopped) {
  desktop::settings::stop_remote_api(app->handle());
  EXPECT_TRUE(
      fakes::eventually([&] { return send(Request{}).status == 0; }, std::chrono::seconds(1)));
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor holder(io);
  holder.open(boost::asio::ip::tcp::v4());
  // Connections the stopped server closed first linger in TIME_WAIT on its port, and under load
  // another program's outgoing connection may briefly take the port as its own end; neither
  // blocks a listener that asks to reuse the address, while a listener still would.
  holder.set_option(boost::asio::socket_base::reuse_address(true));
  holder.bind({boost::asio::ip::make_address_v4("127.0.0.1"), port});
  holder.listen();
  fakes::CapturingLog log;
  desktop::settings::start_remote_api(app->handle());
  EXPECT_FALSE(app->handle().state<RemoteApiControl>().is_running());
  bool logged = false;
  for (const auto& record : log.records())
    logged |= record.message.starts_with("Remote control API could not bind 127.0.0.1:" +
                                         std::to_string(port) + " — feature unavailable: ");
  EXPECT_TRUE(logged);
}

TEST_F(RemoteApi, TheSwitchOffStopsTheServerAndNothingStartsWhileItIsOff) {
  const auto handle = app->handle();
  fakes::CapturingLog log;
  ASSERT_TRUE(desktop::commands::set_remote_api_enabled({&handle}, false));
  EXPECT_FALSE(app->handle().state<RemoteApiControl>().is_running());
  // The server says it stopped once its last connection has drained, on its own thread.
  EXPECT_TRUE(fakes::eventually([&] {
    const auto records = log.records();
    return std::ranges::any_of(
        records, [](const auto& record) { return record.message == "Remote API server stopped"; });
  }));
  desktop::settings::start_remote_api(app->handle());
  EXPECT_FALSE(app->handle().state<RemoteApiControl>().is_running());
  ASSERT_FALSE(log.records().empty());
  EXPECT_EQ(log.records().back().message, "Remote control API disabled in settings — not starting");
}

} // namespace
} // namespace remote_api_test
