// The bridge client's preconditions and its reading of the bridge's answers.
#include "desktop/session/bridge_client.hpp"
#include "fakes/http_server.hpp"

#include <gtest/gtest.h>

namespace desktop::session {
namespace {

using Json = nlohmann::json;

TEST(BridgeResponse, MapsStatusesAndRpcErrorsToTheirErrors) {
  struct Case {
    int status;
    std::string body;
    std::optional<ErrorCode> code; // none: a result
    std::string message_or_result;
  };
  const Case cases[] = {
      {200, R"({"result":{"a":1}})", std::nullopt, R"({"a":1})"},
      {200, R"({"jsonrpc":"2.0"})", std::nullopt, "null"},
      {200, R"({"error":{"code":-32601,"message":"no such method"}})", ErrorCode::ValidationError,
       "no such method"},
      {200, R"({"error":{"code":-32000,"message":"boom"}})", ErrorCode::InternalError, "boom"},
      {200, R"({"error":{"code":-32602}})", ErrorCode::ValidationError, "bridge error"},
      {200, R"({"error":"text"})", ErrorCode::InternalError, "bridge error"},
      {400, "{}", ErrorCode::ValidationError,
       "Bridge rejected the request (400): bridge rejected the request"},
      {413, R"({"error":"too big"})", ErrorCode::ValidationError,
       "Bridge rejected the request (413): too big"},
      {401, R"({"error":"whatever"})", ErrorCode::ValidationError,
       "Bridge rejected the session token (401 unauthorized) — token mismatch"},
      {403, "{}", ErrorCode::ValidationError, "Bridge rejected the request host (403 forbidden)"},
      {404, "{}", ErrorCode::InternalError,
       "Bridge has no /rpc endpoint (404) — version mismatch?"},
      {500, R"({"error":"bridge down"})", ErrorCode::NetworkError, "Bridge HTTP 500: bridge down"},
      {502, R"({"error":{"x":1}})", ErrorCode::NetworkError,
       "Bridge HTTP 502: bridge rejected the request"},
  };
  for (const auto& c : cases) {
    auto mapped = map_bridge_response(c.status, Json::parse(c.body));
    if (!c.code) {
      ASSERT_TRUE(mapped.has_value()) << c.body;
      EXPECT_EQ(mapped->dump(), c.message_or_result);
      continue;
    }
    ASSERT_FALSE(mapped.has_value()) << c.status << " " << c.body;
    EXPECT_EQ(mapped.error().code, *c.code) << c.body;
    EXPECT_EQ(mapped.error().message, c.message_or_result);
    EXPECT_FALSE(mapped.error().status);
    EXPECT_FALSE(mapped.error().details);
  }
}

class BridgeCall : public ::testing::Test {
protected:
  std::string add(SessionState state, std::optional<std::uint16_t> port, bool token = true) {
    const auto ids = registry_.register_new_session(std::nullopt, SessionSource::Spawned);
    registry_.update_session(ids.session_id, [&](Session& s) {
      s.state = state;
      s.port = port;
      if (!token)
        s.token.clear();
    });
    return ids.session_id;
  }
  SessionRegistry registry_;
};

TEST_F(BridgeCall, RefusesSessionsItCannotReachBeforeAnyNetwork) {
  struct Case {
    std::string id;
    std::string message;
  };
  const Case cases[] = {
      {"unknown", "Unknown session"},
      {add(SessionState::Exited, 1),
       "Session has exited; the in-Houdini bridge is no longer reachable"},
      {add(SessionState::Crashed, 1),
       "Session has exited; the in-Houdini bridge is no longer reachable"},
      {add(SessionState::Unresponsive, 1, false),
       "Session has no capability token — bridge RPC is only available for sessions Brackenfold "
       "spawned (not restored or externally-connected ones)"},
      {add(SessionState::Running, std::nullopt),
       "The in-Houdini bridge has not reported its RPC port yet for this session"},
  };
  for (const auto& c : cases) {
    auto result = bridge_call(registry_, c.id, "admin.ping", std::nullopt);
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error().code, ErrorCode::ValidationError);
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST_F(BridgeCall, SendsTheTokenAndNullParamsAndReadsTheAnswer) {
  fakes::HttpServer server;
  // The client keeps its connections; closing each lets the server stop at once.
  const std::multimap<std::string, std::string> close{{"Connection", "close"}};
  server.route("/rpc",
               fakes::ScriptedAnswer{200, R"({"jsonrpc":"2.0","id":1,"result":{"stdout":"hi\n"}})",
                                     "application/json", close});
  const auto id = add(SessionState::Running, static_cast<std::uint16_t>(server.port()));
  auto result = bridge_call(registry_, id, "scene.info", std::nullopt);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("X-BF-Session-Token"), registry_.get_session(id)->token);
  EXPECT_EQ(Json::parse(requests[0].body),
            Json::parse(R"({"jsonrpc":"2.0","id":1,"method":"scene.info","params":null})"));

  auto shape = bridge_exec_python(registry_, id, "print('hi')");
  ASSERT_FALSE(shape.has_value());
  EXPECT_EQ(shape.error().code, ErrorCode::InternalError);
  EXPECT_EQ(shape.error().message.rfind("unexpected exec.python result shape: ", 0), 0u);
  EXPECT_NE(shape.error().message.find("stderr"), std::string::npos) << shape.error().message;

  server.route("/rpc", fakes::ScriptedAnswer{401, "", "application/json", close});
  auto empty = bridge_call(registry_, id, "x", std::nullopt);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().message.rfind("bridge returned non-JSON (HTTP 401): ", 0), 0u);

  server.route("/rpc", fakes::ScriptedAnswer{200, R"({"result":["out","err",null,"E","tb"]})",
                                             "application/json", close});
  auto as_array = bridge_exec_python(registry_, id, "x");
  ASSERT_TRUE(as_array.has_value()) << as_array.error().message;
  EXPECT_EQ(as_array->stdout_text, "out");
  EXPECT_EQ(as_array->error, "E");
}

TEST_F(BridgeCall, NothingListeningIsANetworkErrorNamingThePort) {
  std::uint16_t port = 0;
  {
    fakes::HttpServer closed; // a port that was just free
    port = static_cast<std::uint16_t>(closed.port());
  }
  const auto id = add(SessionState::Running, port);
  auto result = bridge_call(registry_, id, "admin.ping", std::nullopt);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, ErrorCode::NetworkError);
  EXPECT_EQ(result.error().message.rfind(
                "Could not reach the in-Houdini bridge on 127.0.0.1:" + std::to_string(port) +
                    " (is Houdini still running and the bridge up?): ",
                0),
            0u)
      << result.error().message;
}

} // namespace
} // namespace desktop::session
