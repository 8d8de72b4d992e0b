// The JSON form of a session record, shared by sessions.json and the sessions list.
#include "base/codec/json.hpp"
#include "desktop/session/model.hpp"

#include <gtest/gtest.h>

namespace desktop {
namespace {

Session fresh() {
  Session session;
  session.session_id = "0d9f3c4e-5a8b-4c1d-9e2f-3a4b5c6d7e8f";
  session.launch_nonce = "1e0a4d5f-6b9c-4d2e-8f30-4b5c6d7e8f90";
  session.started_at = "2025-01-02T03:04:05+00:00";
  session.token = "secret-token";
  session.owned = true;
  return session;
}

TEST(SessionJson, ANewRecordWritesItsAbsentFieldsAsNullAndOmitsExePathAndCustomName) {
  EXPECT_EQ(base::codec::write_compact(fresh()),
            R"({"sessionId":"0d9f3c4e-5a8b-4c1d-9e2f-3a4b5c6d7e8f",)"
            R"("launchNonce":"1e0a4d5f-6b9c-4d2e-8f30-4b5c6d7e8f90","pid":null,"port":null,)"
            R"("state":"starting","projectId":null,"hipFile":null,"activity":null,)"
            R"("lastHeartbeat":null,"source":"spawned","startedAt":"2025-01-02T03:04:05+00:00",)"
            R"("exit":null,"useDevOverrides":false})")
      << "the token and the owned flag are never written";
}

TEST(SessionJson, AFullRecordRoundTripsWithANegativeExitCode) {
  Session session = fresh();
  session.pid = 4294967295u;
  session.exe_path = "/opt/hfs20.5/bin/houdini";
  session.port = 65535;
  session.state = SessionState::Crashed;
  session.custom_name = "shot 10";
  session.exit =
      ExitInfo{static_cast<std::int32_t>(0xC0000005u), "crash", "2025-01-02T03:05:00+00:00"};
  const std::string text = base::codec::write_compact(session);
  EXPECT_NE(text.find(R"("exit":{"code":-1073741819,"kind":"crash","at":)"), std::string::npos)
      << text;
  auto read = base::codec::read_json<Session>(text);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->pid, 4294967295u);
  EXPECT_EQ(read->exit->code, -1073741819);
  EXPECT_EQ(read->exe_path, "/opt/hfs20.5/bin/houdini");
  EXPECT_EQ(read->custom_name, "shot 10");
  EXPECT_TRUE(read->token.empty());
  EXPECT_FALSE(read->owned);
}

TEST(SessionJson, ReadsWhatTheSnapshotAndTheListHoldAndRefusesTheRest) {
  const std::string base = R"("sessionId":"a","launchNonce":"n","state":"running",)"
                           R"("source":"adopted","startedAt":"2025-01-02T03:04:05+00:00")";
  struct Case {
    std::string json;
    bool reads;
  };
  const Case cases[] = {
      {"{" + base + "}", true},
      {"{" + base + R"(,"projectName":"Extra","token":"t"})", true},
      {"{" + base + R"(,"port":65536})", false},
      {"{" + base + R"(,"pid":4294967296})", false},
      {R"({"sessionId":"a","state":"running","source":"adopted","startedAt":"x"})", false},
      {R"({"sessionId":"a","launchNonce":"n","state":"running","source":"adopted"})", false},
      {R"({"sessionId":"a","launchNonce":"n","state":"Running","source":"adopted","startedAt":"x"})",
       false},
      {R"({"sessionId":"a","launchNonce":"n","state":"running","source":"Spawned","startedAt":"x"})",
       false},
      {"{" + base + R"(,"sessionId":"b"})", false},
      {"{" + base + R"(,"exit":{"code":null,"kind":"whatever","at":"t"}})", true},
      {"{" + base + R"(,"exit":{"code":1}})", false},
  };
  for (const auto& c : cases) {
    auto read = base::codec::read_json<Session>(c.json);
    EXPECT_EQ(read.has_value(), c.reads) << c.json;
  }
  auto plain = base::codec::read_json<Session>("{" + base + "}");
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->use_dev_overrides) << "a record without the key is production";
  EXPECT_TRUE(plain->token.empty());
}

} // namespace
} // namespace desktop
