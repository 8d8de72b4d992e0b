#include "desktop/api/retry_sender.hpp"

#include "base/codec/json.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "desktop/api/error_mapping.hpp"
#include "fakes/connect_proxy.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/through_proxy.hpp"

#include <gtest/gtest.h>

namespace desktop::api {
namespace {

using namespace std::chrono_literals;
using fakes::FakeCloud;
using ms = std::chrono::milliseconds;

class RetrySenderTest : public testing::CloudTest {
protected:
  std::expected<api::HttpAnswer, SendError> get(std::string_view path = "/v1/x") {
    return send_with_retry(client, Method::Get, path, "tok", std::nullopt);
  }
  std::string error_of(const std::expected<api::HttpAnswer, SendError>& sent) {
    EXPECT_FALSE(sent.has_value());
    return sent ? std::string() : base::codec::write_compact(api_error_from_response(sent.error()));
  }
};

TEST_F(RetrySenderTest, BusyThreeTimesEndsWithTheLastBodyAfterTheSpecifiedWaits) {
  cloud.answer_in_turn("/v1/x", {FakeCloud::json(503, "one"), FakeCloud::json(503, "two"),
                                 FakeCloud::json(503, "three")});
  EXPECT_EQ(error_of(get()), R"({"code":"api_error","message":"three","status":503})");
  EXPECT_EQ(cloud.requests_to("/v1/x").size(), 3u);
  // The answer's delay, then the back-off before the next attempt; none after the third.
  EXPECT_EQ(sleeper->waits(), (std::vector<ms>{500ms, 500ms, 1000ms, 1000ms}));
  EXPECT_EQ(api_warnings(), (std::vector<std::string>{
                                "GET /v1/x -> 503 (transient): one",
                                "Retrying GET /v1/x (attempt 2/3)",
                                "GET /v1/x -> 503 (transient): two",
                                "Retrying GET /v1/x (attempt 3/3)",
                                "GET /v1/x -> 503 (transient): three",
                            }));
}

TEST_F(RetrySenderTest, BusyThenOkReturnsTheAnswer) {
  cloud.answer_in_turn("/v1/x", {FakeCloud::json(503, "busy"), FakeCloud::json(200, "{}")});
  auto sent = get();
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(sent->body.value(), "{}");
  EXPECT_EQ(sleeper->waits(), (std::vector<ms>{500ms, 500ms}));
}

TEST_F(RetrySenderTest, RetryAfterFormsSetTheFirstWait) {
  struct Case {
    std::string value;
    ms wait;
  } cases[] = {{" 5 ", 5000ms}, {"+5", 5000ms}, {"61", 60000ms},
               {"0", 0ms},      {"-5", 500ms},  {"Wed, 21 Oct 2015 07:28:00 GMT", 500ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    fakes::FakeCloud service;
    auto recorded = std::make_shared<fakes::RecordingSleeper>();
    ApiClient api(service.origin(), recorded);
    service.answer_in_turn("/v1/x", {FakeCloud::json(429, "slow", {{"Retry-After", c.value}}),
                                     FakeCloud::json(200, "{}")});
    ASSERT_TRUE(send_with_retry(api, Method::Get, "/v1/x", "tok", std::nullopt).has_value());
    EXPECT_EQ(recorded->waits(), (std::vector<ms>{c.wait, 500ms}));
  }
}

TEST_F(RetrySenderTest, RateLimitedOnEveryAttempt) {
  cloud.answer("/v1/x", FakeCloud::json(429, "slow", {{"retry-after", "2"}}));
  EXPECT_EQ(error_of(get()),
            R"({"code":"rate_limited","message":"Too many requests, please try again later",)"
            R"("status":429})");
  EXPECT_EQ(sleeper->waits(), (std::vector<ms>{2000ms, 500ms, 2000ms, 1000ms}));
}

TEST_F(RetrySenderTest, OtherStatusesEndAtOnce) {
  cloud.answer("/v1/boom", 500, "boom");
  cloud.answer("/v1/missing", 404, "nope");
  cloud.answer("/v1/denied", 403, "denied");
  EXPECT_EQ(error_of(get("/v1/boom")), R"({"code":"api_error","message":"boom","status":500})");
  EXPECT_EQ(error_of(get("/v1/missing")), R"({"code":"api_error","message":"nope","status":404})");
  EXPECT_EQ(error_of(get("/v1/denied")), R"({"code":"api_error","message":"denied","status":403})");
  EXPECT_EQ(cloud.requests().size(), 3u);
  EXPECT_TRUE(sleeper->waits().empty());
  EXPECT_EQ(api_warnings(), (std::vector<std::string>{"GET /v1/boom -> 500: boom",
                                                      "GET /v1/missing -> 404: nope"}));
  EXPECT_EQ(lines("brackenfold_desktop_lib::api", base::log::Level::Info),
            (std::vector<std::string>{"GET /v1/denied -> 403: denied"}));
}

TEST_F(RetrySenderTest, UnauthorizedIsNotRetried) {
  cloud.answer("/v1/x", 401, "expired");
  cloud.answer("/v1/linked", 401, R"({"error":{"code":"SIDEFX_NOT_LINKED"}})");
  auto sent = get();
  ASSERT_FALSE(sent.has_value());
  EXPECT_TRUE(std::holds_alternative<SendUnauthorized>(sent.error()));
  auto linked = get("/v1/linked");
  ASSERT_FALSE(linked.has_value());
  ASSERT_TRUE(std::holds_alternative<SendApp>(linked.error()));
  EXPECT_EQ(std::get<SendApp>(linked.error()).error.code, ErrorCode::SidefxNotLinked);
  EXPECT_EQ(cloud.requests().size(), 2u);
  EXPECT_TRUE(api_warnings().empty());
}

TEST_F(RetrySenderTest, RefusedConnectionsAreRetriedWithTheBackOffOnly) {
  std::string origin;
  {
    fakes::FakeCloud gone;
    origin = gone.origin();
  }
  ApiClient api(origin, sleeper);
  auto sent = send_with_retry(api, Method::Get, "/v1/x", "tok", std::nullopt);
  ASSERT_FALSE(sent.has_value());
  const AppError error = api_error_from_response(sent.error());
  EXPECT_EQ(error.code, ErrorCode::ApiError);
  EXPECT_EQ(error.status, 0);
  // The user reads what it means; the HTTP client's own words stay in the log.
  EXPECT_EQ(error.message,
            "The Brackenfold service cannot be reached. Check your connection and try again.");
  EXPECT_EQ(sleeper->waits(), (std::vector<ms>{500ms, 1000ms}));
  const auto warnings = api_warnings();
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [&](const std::string& line) {
                            return line.starts_with("GET /v1/x network error (transient): ") &&
                                   line.find(origin) != std::string::npos;
                          }),
            3);
}

// Behind a proxy that opens the tunnel, a service that then fails the handshake (the tunnel
// closes, or plain text comes through it) is out of reach just as behind a refused connection:
// the proxy's "200 Connection established" is not the service's answer.
TEST_F(RetrySenderTest, AServiceThatFailsBehindAnOpenedTunnelIsRetriedAsOutOfReach) {
  using Tunnel = fakes::ConnectProxy::Tunnel;
  for (const auto tunnel : {Tunnel::Closes, Tunnel::Garbage}) {
    fakes::ConnectProxy proxy(tunnel);
    const fakes::ThroughProxy through(proxy.origin());
    auto recorded = std::make_shared<fakes::RecordingSleeper>();
    ApiClient api("https://cloud.invalid", recorded);
    auto sent = send_with_retry(api, Method::Get, "/v1/x", "tok", std::nullopt);
    ASSERT_FALSE(sent.has_value()) << "status " << sent->status;
    const AppError error = api_error_from_response(sent.error());
    EXPECT_EQ(error.code, ErrorCode::ApiError);
    EXPECT_EQ(error.status, 0);
    EXPECT_EQ(error.message,
              "The Brackenfold service cannot be reached. Check your connection and try again.");
    EXPECT_EQ(recorded->waits(), (std::vector<ms>{500ms, 1000ms}));
    EXPECT_EQ(proxy.requests(), std::vector<std::string>(3, "CONNECT cloud.invalid:443 HTTP/1.1"));
  }
}

TEST_F(RetrySenderTest, ARequestThatCannotBeBuiltIsOneNetworkError) {
  cloud.answer("/v1/x", 200, "{}");
  auto sent = send_with_retry(client, Method::Get, "/v1/x", "bad\r\ntoken", std::nullopt);
  ASSERT_FALSE(sent.has_value());
  const AppError error = api_error_from_response(sent.error());
  EXPECT_EQ(error.code, ErrorCode::NetworkError);
  EXPECT_EQ(error.status, std::nullopt);
  EXPECT_EQ(error.message.find("bad"), std::string::npos) << "the token leaked: " << error.message;
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_TRUE(sleeper->waits().empty());
}

TEST_F(RetrySenderTest, SendsTheMethodTokenAndBody) {
  cloud.answer("/v1/x", 201, "{}");
  ASSERT_TRUE(send_with_retry(client, Method::Patch, "/v1/x?a=1", "tok", R"({"k":1})"));
  ASSERT_TRUE(send_with_retry(client, Method::Delete, "/v1/x", "tok", std::nullopt));
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PATCH");
  EXPECT_EQ(requests[0].target, "/v1/x?a=1");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].body, R"({"k":1})");
  EXPECT_EQ(requests[1].method, "DELETE");
  EXPECT_FALSE(requests[1].has_header("content-type"));
  EXPECT_FALSE(requests[1].has_header("user-agent"));
}

} // namespace
} // namespace desktop::api
