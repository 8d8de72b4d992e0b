// The session pipe's requests and answers, without a socket.
#include "desktop/session/ipc/pipe_protocol.hpp"

#include <gtest/gtest.h>

namespace desktop::session {
namespace {

using Json = nlohmann::json;

Json answer(SessionRegistry& registry, const std::string& line) {
  return Json::parse(answer_pipe_line(registry, "2025-01-02T03:04:05+00:00", line).line);
}

std::string request(const std::string& method, const Json& params, const Json& id = 1) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump() + "\n";
}

TEST(PipeProtocol, RefusesWhatItCannotServeWithTheRightCode) {
  SessionRegistry registry;
  const auto ids = registry.register_new_session(std::nullopt, SessionSource::Spawned);
  struct Case {
    std::string line;
    int code;
    std::string message;
    Json id;
  };
  const Case cases[] = {
      {"[1]\n", -32600, "missing method", nullptr},
      {"42\n", -32600, "missing method", nullptr},
      {R"({"id":"x","method":7})", -32600, "missing method", "x"},
      {R"({"method":"foo"})", -32602, "missing sessionId", nullptr},
      {R"({"method":"foo","params":{"sessionId":"a"}})", -32602, "missing token", nullptr},
      {R"({"method":"foo","params":{"sessionId":5,"token":"t"}})", -32602, "missing sessionId",
       nullptr},
      {request("sessions.heartbeat", {{"sessionId", "made-up"}, {"token", "made-up"}}), -32001,
       "unauthorized", 1},
      {request("sessions.heartbeat", {{"sessionId", ids.session_id}, {"token", "wrong"}}), -32001,
       "unauthorized", 1},
      {request("sessions.heartbeat", {{"sessionId", ids.session_id}, {"token", ""}}), -32001,
       "unauthorized", 1},
      {request("sessions.frobnicate", {{"sessionId", ids.session_id}, {"token", ids.token}},
               Json{{"deep", true}}),
       -32601, "unknown method: sessions.frobnicate", Json{{"deep", true}}},
      {request("sessions.notify_rpc_ready",
               {{"sessionId", ids.session_id}, {"token", ids.token}, {"port", "9000"}}),
       -32602, "missing port", 1},
  };
  for (const auto& c : cases) {
    const Json response = answer(registry, c.line);
    EXPECT_EQ(response["jsonrpc"], "2.0") << c.line;
    EXPECT_EQ(response["id"], c.id) << c.line;
    EXPECT_EQ(response["error"]["code"], c.code) << c.line;
    EXPECT_EQ(response["error"]["message"], c.message) << c.line;
    EXPECT_FALSE(response["error"].contains("data"));
  }
  const Json bad = answer(registry, "not json");
  EXPECT_EQ(bad["error"]["code"], -32700);
  EXPECT_TRUE(bad["id"].is_null());
  EXPECT_EQ(bad["error"]["message"].get<std::string>().rfind("invalid JSON: ", 0), 0u);
  EXPECT_EQ(registry.get_session(ids.session_id)->state, SessionState::Starting)
      << "refused requests change nothing";
}

TEST(PipeProtocol, PingAnswersTheServerAndSavesNothing) {
  SessionRegistry registry;
  const auto raw = answer_pipe_line(registry, "2025-01-02T03:04:05+00:00",
                                    R"({"jsonrpc":"2.0","method":"admin.ping"})");
  EXPECT_EQ(Json::parse(raw.line),
            Json::parse(R"({"jsonrpc":"2.0","id":null,"result":{"server":"brackenfold-desktop",)"
                        R"("version":"0.49.3","startedAt":"2025-01-02T03:04:05+00:00"}})"));
  EXPECT_EQ(raw.line.back(), '\n');
  EXPECT_FALSE(raw.save);
  EXPECT_FALSE(raw.announce);
}

TEST(PipeProtocol, SessionMethodsUpdateTheRecordAndSayWhatFollows) {
  SessionRegistry registry;
  const auto ids = registry.register_new_session("p", SessionSource::Spawned);
  const Json auth{{"sessionId", ids.session_id}, {"token", ids.token}};
  const auto call = [&](const std::string& method, Json params) {
    params.update(auth);
    return answer_pipe_line(registry, "t", request(method, params));
  };

  auto heartbeat = call("sessions.heartbeat", Json::object());
  EXPECT_TRUE(heartbeat.save);
  EXPECT_FALSE(heartbeat.announce) << "a heartbeat is saved but not announced";
  EXPECT_EQ(registry.get_session(ids.session_id)->state, SessionState::Starting)
      << "a heartbeat does not start a session";

  auto registered = call("sessions.register", {{"pid", 1234}, {"hipFile", "/s.hip"}});
  EXPECT_TRUE(registered.save && registered.announce);
  EXPECT_EQ(Json::parse(registered.line)["result"], (Json{{"ok", true}}));
  auto record = registry.get_session(ids.session_id);
  EXPECT_EQ(record->state, SessionState::Running);
  EXPECT_EQ(record->pid, 1234u);

  call("sessions.register", {{"pid", 9999}, {"port", 70000}});
  record = registry.get_session(ids.session_id);
  EXPECT_EQ(record->pid, 1234u) << "register cannot move the process id";
  EXPECT_EQ(record->port, 70000 & 0xFFFF) << "cut to its low 16 bits";
  EXPECT_EQ(record->hip_file, "/s.hip") << "register without a scene keeps it";

  call("sessions.set_activity", {{"activity", "cooking"}});
  EXPECT_EQ(registry.get_session(ids.session_id)->activity, "cooking");
  call("sessions.set_hip_file", Json::object());
  EXPECT_FALSE(registry.get_session(ids.session_id)->hip_file) << "no scene clears it";
  call("sessions.notify_rpc_ready", {{"port", 8123}});
  EXPECT_EQ(registry.get_session(ids.session_id)->port, 8123);

  for (const Json& pid : {Json(-5), Json(3.5), Json("42"), Json(nullptr)}) {
    SessionRegistry other;
    const auto fresh = other.register_new_session(std::nullopt, SessionSource::Spawned);
    Json params{{"sessionId", fresh.session_id}, {"token", fresh.token}, {"pid", pid}};
    answer_pipe_line(other, "t", request("sessions.register", params));
    EXPECT_FALSE(other.get_session(fresh.session_id)->pid) << pid.dump();
  }
}

TEST(PipeProtocol, ConnectAdoptsUntilTheLimitAndLeavesSpawnedSessionsAlone) {
  SessionRegistry registry;
  const auto spawned = registry.register_new_session("spawned-project", SessionSource::Spawned);
  registry.update_session(spawned.session_id, [](Session& s) { s.pid = 4242; });

  const auto connected = answer_pipe_line(
      registry, "t", request("sessions.connect", {{"pid", 4242}, {"projectId", "mine"}}));
  EXPECT_TRUE(connected.save && connected.announce);
  const Json result = Json::parse(connected.line)["result"];
  ASSERT_TRUE(result.contains("sessionId") && result.contains("token") &&
              result.contains("launchNonce"));
  auto spawned_record = registry.get_session(spawned.session_id);
  ASSERT_TRUE(spawned_record) << "a connect with a spawned session's pid leaves it alone";
  EXPECT_EQ(spawned_record->project_id, "spawned-project");
  auto adopted = registry.get_session(result["sessionId"].get<std::string>());
  EXPECT_EQ(adopted->project_id, "mine");
  EXPECT_TRUE(registry.check_session_token(result["sessionId"].get<std::string>(),
                                           result["token"].get<std::string>()));

  for (int i = 1; i < 64; ++i)
    ASSERT_FALSE(Json::parse(answer_pipe_line(registry, "t", request("sessions.connect", {})).line)
                     .contains("error"))
        << i;
  const auto refused = answer_pipe_line(registry, "t", request("sessions.connect", {}));
  EXPECT_EQ(Json::parse(refused.line)["error"],
            Json::parse(R"({"code":-32602,"message":"too many adopted sessions"})"));
  EXPECT_FALSE(refused.save || refused.announce);
  EXPECT_EQ(registry.snapshot_sessions().size(), 65u);
}

} // namespace
} // namespace desktop::session
