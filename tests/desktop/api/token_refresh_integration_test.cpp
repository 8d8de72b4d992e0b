// The front-end's own renewal of the stored tokens: what it sends, what it saves and returns,
// and how each failure reads, with the stored file left as it was.
#include "desktop/api/token_refresh.hpp"

#include "base/codec/json.hpp"
#include "desktop/api/cloud_fixture.hpp"

#include <gtest/gtest.h>

namespace desktop::api {
namespace {

using fakes::FakeCloud;

class FrontEndRefreshTest : public testing::CloudTest {
protected:
  // The command's outcome as the front-end gets it.
  std::string refresh() {
    auto renewed = refresh_stored_credentials(client);
    return renewed ? base::codec::write_compact(*renewed)
                   : "error: " + base::codec::write_compact(renewed.error());
  }
};

TEST_F(FrontEndRefreshTest, SavesAndReturnsTheRenewedSignInWithTheStoredUser) {
  sign_in();
  cloud.answer("/v1/auth/refresh", 200, FakeCloud::token_body("a2", "r2", 0));
  const std::int64_t before = unix_seconds_now();
  const std::string result = refresh();
  const std::int64_t after = unix_seconds_now();

  auto stored = get_credentials();
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->access_token, "a2");
  EXPECT_EQ((*stored)->refresh_token, "r2");
  EXPECT_GE((*stored)->expires_at, before);
  EXPECT_LE((*stored)->expires_at, after);
  // The renewal returns the record exactly as it was saved; the command empties both tokens
  // before the page sees it.
  EXPECT_EQ(result, stored_text());
  EXPECT_NE(result.find(R"("user":{"id":"u1","email":"ada@example.com","username":"ada",)"
                        R"("avatarUrl":null})"),
            std::string::npos)
      << result;

  const auto sent = cloud.requests_to("/v1/auth/refresh");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"refresh_token":"r1"})");
  EXPECT_EQ(sent[0].header("content-type"), "application/json");
  EXPECT_FALSE(sent[0].has_header("authorization"));
}

TEST_F(FrontEndRefreshTest, FailuresLeaveTheStoredFileAsItWas) {
  struct Case {
    fakes::ScriptedAnswer answer;
    std::string result;
  } cases[] = {
      {FakeCloud::json(401, "revoked"),
       R"(error: {"code":"unauthorized","message":"Not authenticated","status":401})"},
      {FakeCloud::json(400, "{}"),
       R"(error: {"code":"unauthorized","message":"Not authenticated","status":401})"},
      {FakeCloud::json(503, "busy"),
       R"(error: {"code":"api_error","message":"Token refresh failed: server returned 503 )"
       R"(Service Unavailable"})"},
      {FakeCloud::json(200, R"({"access_token":"a2","expires_in":1,"token_type":"Bearer"})"),
       R"(error: {"code":"api_error","message":"Failed to parse refresh response: missing )"
       R"(field `refresh_token` at line 1 column 58"})"},
      {FakeCloud::json(200, R"({"access_token":"a2","refresh_token":"r2","expires_in":1.5,)"
                            R"("token_type":"Bearer"})"),
       R"(error: {"code":"api_error","message":"Failed to parse refresh response: invalid )"
       R"(type: floating point `1.5`, expected i64 at line 1 column 58"})"},
  };
  // Each case with a refresh token of its own: one the service refused is not presented again.
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.result);
    sign_in(testing::sample_credentials("a1", "r1-" + std::to_string(n)));
    const std::string before = stored_text();
    cloud.answer("/v1/auth/refresh", c.answer);
    EXPECT_EQ(refresh(), c.result);
    EXPECT_EQ(stored_text(), before);
  }
}

TEST_F(FrontEndRefreshTest, ARefusedRefreshTokenIsNotPresentedAgain) {
  sign_in();
  cloud.answer("/v1/auth/refresh", FakeCloud::json(401, "revoked"));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(refresh(),
              R"(error: {"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_EQ(cloud.requests_to("/v1/auth/refresh").size(), 1u);
}

TEST_F(FrontEndRefreshTest, SignedOutSendsNothing) {
  EXPECT_EQ(refresh(),
            R"(error: {"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(credentials_file()));
}

} // namespace
} // namespace desktop::api
