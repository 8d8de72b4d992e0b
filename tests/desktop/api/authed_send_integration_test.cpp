#include "desktop/api/authed_send.hpp"
#include "fakes/test_time.hpp"

#include "desktop/api/cloud_fixture.hpp"
#include "desktop/api/token_refresh.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

namespace desktop::api {
namespace {

using fakes::FakeCloud;
using fakes::LoggedRequest;
using testing::sample_credentials;

class AuthedSendTest : public testing::CloudTest {
protected:
  std::string error_of(const std::expected<api::HttpAnswer, AppError>& sent) {
    EXPECT_FALSE(sent.has_value());
    return sent ? std::string() : base::codec::write_compact(sent.error());
  }
};

TEST_F(AuthedSendTest, SignedOutSendsNothing) {
  cloud.answer("/v1/x", 200, "{}");
  EXPECT_EQ(error_of(send_authed(client, Method::Get, "/v1/x")),
            R"({"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(AuthedSendTest, UnreadableCredentialsAreAnInternalError) {
  write_credentials_text("");
  auto sent = send_authed(client, Method::Get, "/v1/x");
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error().code, ErrorCode::InternalError);
  EXPECT_EQ(sent.error().message,
            "Failed to parse credentials: EOF while parsing a value at line 1 column 0");
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(AuthedSendTest, A401IsFollowedByOneRenewalAndTheRepeatedCall) {
  sign_in();
  cloud.guard("/v1/x", "a2", R"({"ok":true})");
  cloud.answer("/v1/auth/refresh", 200, FakeCloud::token_body("a2", "r2", 7200));
  // A free body goes out as built, its members in the caller's order, on both attempts.
  auto sent = send_authed_json(client, Method::Post, "/v1/x",
                               nlohmann::ordered_json{{"k", 1}, {"a", {{"z", 2}, {"b", 3}}}});
  ASSERT_TRUE(sent.has_value()) << sent.error().message;
  EXPECT_EQ(sent->body.value(), R"({"ok":true})");

  const auto renewals = cloud.requests_to("/v1/auth/refresh");
  ASSERT_EQ(renewals.size(), 1u);
  EXPECT_EQ(renewals[0].body, R"({"refresh_token":"r1"})");
  EXPECT_EQ(renewals[0].header("content-type"), "application/json");
  EXPECT_FALSE(renewals[0].has_header("authorization"));
  const auto calls = cloud.requests_to("/v1/x");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].header("authorization"), "Bearer a2");
  EXPECT_EQ(calls[0].body, R"({"k":1,"a":{"z":2,"b":3}})");
  EXPECT_EQ(calls[1].body, calls[0].body);
  // The stored user is kept as it was; expiry counts from now.
  const auto stored = get_credentials();
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->access_token, "a2");
  EXPECT_EQ((*stored)->refresh_token, "r2");
  EXPECT_EQ((*stored)->user, sample_credentials().user);
  const std::int64_t now = unix_seconds_now();
  EXPECT_GE((*stored)->expires_at, now + 7200 - 5);
  EXPECT_LE((*stored)->expires_at, now + 7200);
}

TEST_F(AuthedSendTest, ARefusedRenewalSignsNothingOutAndLeavesTheFileAsItWas) {
  sign_in();
  const std::string before = stored_text();
  cloud.answer("/v1/x", 401, "expired");
  for (const int status : {400, 401}) {
    cloud.answer("/v1/auth/refresh", status, R"({"error":{"code":"INVALID_GRANT"}})");
    EXPECT_EQ(error_of(send_authed(client, Method::Get, "/v1/x")),
              R"({"code":"unauthorized","message":"Not authenticated","status":401})");
    EXPECT_EQ(stored_text(), before);
  }
}

// Only a refusal of the token itself (400, 401) keeps the client from presenting it again; a
// refusal for a time-out or too many requests leaves it for the next call, which renews.
TEST_F(AuthedSendTest, OnlyARefusalOfTheTokenItselfStopsPresentingIt) {
  for (const int status : {400, 401, 408, 429}) {
    SCOPED_TRACE(status);
    cloud.clear_requests();
    const std::string n = std::to_string(status);
    sign_in(sample_credentials("a" + n, "r" + n));
    cloud.guard("/v1/x", "fresh" + n, R"({"ok":true})");
    cloud.answer("/v1/auth/refresh", status, R"({"error":{"code":"NO"}})");
    EXPECT_EQ(error_of(send_authed(client, Method::Get, "/v1/x")),
              R"({"code":"unauthorized","message":"Not authenticated","status":401})");

    cloud.answer("/v1/auth/refresh", 200, FakeCloud::token_body("fresh" + n, "r2"));
    auto later = send_authed(client, Method::Get, "/v1/x");
    const bool refuses_token = status == 400 || status == 401;
    EXPECT_EQ(cloud.requests_to("/v1/auth/refresh").size(), refuses_token ? 1u : 2u);
    EXPECT_EQ(later.has_value(), !refuses_token);
  }
}

TEST_F(AuthedSendTest, AFailedRenewalKeepsTheSession) {
  sign_in();
  const std::string before = stored_text();
  cloud.answer("/v1/x", 401, "expired");
  const std::pair<fakes::ScriptedAnswer, std::string> cases[] = {
      {FakeCloud::json(500, "oops"),
       "Token refresh failed: server returned 500 Internal Server Error"},
      {FakeCloud::json(599, ""), "Token refresh failed: server returned 599 <unknown status code>"},
      {FakeCloud::json(200, R"({"access_token":"a2","expires_in":1,"token_type":"Bearer"})"),
       "Token refresh failed: parse failed: missing field `refresh_token` at line 1 column 58"},
  };
  for (const auto& [answer, message] : cases) {
    SCOPED_TRACE(message);
    cloud.answer("/v1/auth/refresh", answer);
    auto sent = send_authed(client, Method::Get, "/v1/x");
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(base::codec::write_compact(sent.error()),
              base::codec::write_compact(
                  AppError{ErrorCode::ApiError, message, std::nullopt, std::nullopt}));
    EXPECT_EQ(stored_text(), before);
  }
  EXPECT_EQ(api_warnings().back(),
            "Token refresh failed transiently, keeping session: parse failed: missing field "
            "`refresh_token` at line 1 column 58");
}

TEST_F(AuthedSendTest, A401AfterTheRenewalEndsTheCall) {
  sign_in();
  cloud.answer("/v1/x", 401, "still expired");
  cloud.answer("/v1/auth/refresh", 200, FakeCloud::token_body("a2", "r2"));
  EXPECT_EQ(error_of(send_authed(client, Method::Get, "/v1/x")),
            R"({"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_EQ(cloud.requests_to("/v1/auth/refresh").size(), 1u);
  EXPECT_EQ(cloud.requests_to("/v1/x").size(), 2u);
}

TEST_F(AuthedSendTest, ASideFxLinkEnvelopeOnA401IsFinal) {
  sign_in();
  cloud.answer("/v1/houdini/builds", 401, R"({"error":{"code":"SIDEFX_NOT_LINKED"}})");
  auto sent = send_authed(client, Method::Get, "/v1/houdini/builds");
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error().code, ErrorCode::SidefxNotLinked);
  EXPECT_EQ(sent.error().status, 401);
  EXPECT_TRUE(cloud.requests_to("/v1/auth/refresh").empty());
}

TEST_F(AuthedSendTest, EightCallersMeetingA401TogetherRenewOnce) {
  sign_in();
  cloud.guard("/v1/x", "a2", R"({"ok":true})");
  // A single-use refresh token, as a rotating service issues them: a second renewal with r1
  // would be refused and sign the user out.
  auto used = std::make_shared<std::atomic<int>>(0);
  cloud.answer_with("/v1/auth/refresh", [used](const LoggedRequest& request) {
    // Long enough for every caller to meet its 401 while the renewal runs.
    std::this_thread::sleep_for(fakes::scaled(std::chrono::milliseconds(100)));
    if (request.body != R"({"refresh_token":"r1"})" || used->fetch_add(1) > 0)
      return FakeCloud::json(401, R"({"error":{"code":"INVALID_GRANT"}})");
    return FakeCloud::json(200, FakeCloud::token_body("a2", "r2"));
  });
  std::vector<std::thread> callers;
  std::vector<std::expected<api::HttpAnswer, AppError>> results(8);
  for (std::size_t i = 0; i < results.size(); ++i)
    callers.emplace_back([&, i] { results[i] = send_authed(client, Method::Get, "/v1/x"); });
  for (auto& caller : callers)
    caller.join();
  for (const auto& result : results) {
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->status, 200);
  }
  EXPECT_EQ(cloud.requests_to("/v1/auth/refresh").size(), 1u);
  EXPECT_EQ((*get_credentials())->refresh_token, "r2");
}

TEST_F(AuthedSendTest, CallersThatWaitedOnARenewalTakeItsOutcome) {
  struct Case {
    fakes::ScriptedAnswer renewal;
    std::string error;
  };
  const Case cases[] = {
      {FakeCloud::json(401, R"({"error":{"code":"INVALID_GRANT"}})"),
       R"({"code":"unauthorized","message":"Not authenticated","status":401})"},
      {FakeCloud::json(500, "oops"),
       R"({"code":"api_error","message":"Token refresh failed: server returned 500 Internal )"
       R"(Server Error"})"},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.error);
    cloud.clear_requests();
    sign_in(sample_credentials("a" + std::to_string(n), "r" + std::to_string(n)));
    cloud.answer("/v1/x", 401, "expired");
    const auto renewal = c.renewal;
    cloud.answer_with("/v1/auth/refresh", [renewal](const LoggedRequest&) {
      // Long enough for every caller to meet its 401 while the renewal runs.
      std::this_thread::sleep_for(fakes::scaled(std::chrono::milliseconds(100)));
      return renewal;
    });
    std::vector<std::thread> callers;
    std::vector<std::string> errors(3);
    for (std::size_t i = 0; i < errors.size(); ++i)
      callers.emplace_back(
          [&, i] { errors[i] = error_of(send_authed(client, Method::Get, "/v1/x")); });
    for (auto& caller : callers)
      caller.join();
    for (const auto& error : errors)
      EXPECT_EQ(error, c.error);
    EXPECT_EQ(cloud.requests_to("/v1/auth/refresh").size(), 1u)
        << "the refresh token is presented once";
    if (c.renewal.status == 401) {
      // A later call with the refused token does not present it again.
      cloud.clear_requests();
      EXPECT_EQ(error_of(send_authed(client, Method::Get, "/v1/x")), c.error);
      EXPECT_TRUE(cloud.requests_to("/v1/auth/refresh").empty());
    }
  }
}

TEST_F(AuthedSendTest, ARenewalThatEndsAfterSignOutDoesNotBringTheFileBack) {
  sign_in();
  const auto file = credentials_file();
  cloud.answer_with("/v1/auth/refresh", [file](const LoggedRequest&) {
    std::filesystem::remove(file);
    return FakeCloud::json(200, FakeCloud::token_body("a2", "r2"));
  });
  auto renewed = refresh_tokens(client, "r1");
  ASSERT_FALSE(renewed.has_value());
  EXPECT_EQ(renewed.error().message(), "no stored credentials");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AuthedSendTest, DeleteSucceedsWithoutReadingTheAnswer) {
  sign_in();
  cloud.answer("/v1/user/projects/p1", fakes::ScriptedAnswer{204, ""});
  cloud.answer("/v1/user/projects/p2", 200, "not even json");
  EXPECT_TRUE(api_delete(client, "/v1/user/projects/p1").has_value());
  EXPECT_TRUE(api_delete(client, "/v1/user/projects/p2").has_value());
  EXPECT_EQ(cloud.requests()[0].method, "DELETE");
}

} // namespace
} // namespace desktop::api
