// The guard in front of every route: peer, Host, Origin and bearer token, checked in that order,
// with the health route needing no token; and the token comparison.
#include <gtest/gtest.h>

#include "desktop/remote_api/guard.hpp"
#include <nlohmann/json.hpp>

#include "fakes/capturing_log.hpp"

namespace desktop::remote_api {
namespace {

namespace ip = boost::asio::ip;

constexpr std::string_view kStored =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TokenSource stored_token() {
  return [] { return std::expected<std::string, AppError>(std::string(kStored)); };
}

TEST(RemoteApiGuard, RefusesEachRequestWithItsStatusAndText) {
  const std::string bearer = "Bearer " + std::string(kStored);
  const std::string extra = bearer + "0";
  // The cases only view their texts: each lives here, for the whole loop.
  const std::string lower_case_scheme = "bearer " + std::string(kStored);
  struct Case {
    std::string_view name;
    std::optional<ip::address> peer;
    std::optional<std::string_view> host;
    bool origin;
    std::string_view path;
    std::optional<std::string_view> authorization;
    unsigned status; // 0: let through
    std::string_view text;
  };
  const auto v4 = [](const char* text) { return ip::make_address(text); };
  const Case cases[] = {
      {"health", v4("127.0.0.1"), "127.0.0.1:18925", false, "/v1/health", {}, 0, ""},
      {"any 127/8 peer", v4("127.4.5.6"), "localhost", false, "/v1/health", {}, 0, ""},
      {"ipv6 loopback", v4("::1"), "[::1]:18925", false, "/v1/health", {}, 0, ""},
      {"no peer", std::nullopt, "127.0.0.1", false, "/v1/health", {}, 403, "non-loopback peer"},
      {"lan peer",
       v4("192.168.1.2"),
       "127.0.0.1",
       false,
       "/v1/health",
       {},
       403,
       "non-loopback peer"},
      {"mapped peer",
       v4("::ffff:127.0.0.1"),
       "127.0.0.1",
       false,
       "/v1/health",
       {},
       403,
       "non-loopback peer"},
      {"no host",
       v4("127.0.0.1"),
       std::nullopt,
       false,
       "/v1/health",
       {},
       403,
       "non-loopback Host header"},
      {"other loopback host",
       v4("127.0.0.1"),
       "127.0.0.2:18925",
       false,
       "/v1/health",
       {},
       403,
       "non-loopback Host header"},
      {"upper-case host",
       v4("127.0.0.1"),
       "LOCALHOST:18925",
       false,
       "/v1/health",
       {},
       403,
       "non-loopback Host header"},
      {"origin on health",
       v4("127.0.0.1"),
       "127.0.0.1",
       true,
       "/v1/health",
       {},
       403,
       "browser Origin not allowed"},
      {"no token", v4("127.0.0.1"), "127.0.0.1", false, "/v1/commands", {}, 401, kMissingTokenText},
      {"lower-case scheme", v4("127.0.0.1"), "127.0.0.1", false, "/v1/commands", lower_case_scheme,
       401, kMissingTokenText},
      {"empty token", v4("127.0.0.1"), "127.0.0.1", false, "/v1/commands", "Bearer ", 401,
       kMissingTokenText},
      {"one extra character", v4("127.0.0.1"), "127.0.0.1", false, "/v1/commands", extra, 401,
       kRejectedTokenText},
      {"right token", v4("127.0.0.1"), "127.0.0.1", false, "/v1/nowhere", bearer, 0, ""},
  };
  for (const Case& c : cases) {
    fakes::CapturingLog log;
    const auto answer = remote_api_guard({.peer = c.peer,
                                          .host = c.host,
                                          .has_origin = c.origin,
                                          .path = c.path,
                                          .authorization = c.authorization},
                                         stored_token());
    if (c.status == 0) {
      EXPECT_FALSE(answer) << c.name;
      continue;
    }
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_EQ(answer->body, nlohmann::json({{"error", {{"message", c.text}}}}).dump()) << c.name;
    ASSERT_FALSE(log.records().empty()) << c.name;
    EXPECT_EQ(log.records().back().message,
              "Remote API: rejected request (" + std::string(c.text) + ")")
        << c.name;
  }
}

TEST(RemoteApiGuard, AnUnreadableTokenAnswers500EvenWithoutAToken) {
  const TokenSource broken = [] {
    return std::expected<std::string, AppError>(
        std::unexpected(AppError{ErrorCode::DatabaseError, "disk gone"}));
  };
  const auto answer = remote_api_guard({.peer = ip::make_address("127.0.0.1"),
                                        .host = "127.0.0.1",
                                        .path = "/v1/commands",
                                        .authorization = {}},
                                       broken);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500u);
  EXPECT_EQ(answer->body, R"({"error":{"message":"token unavailable"}})");
  EXPECT_FALSE(remote_api_guard({.peer = ip::make_address("127.0.0.1"),
                                 .host = "127.0.0.1",
                                 .path = "/v1/health",
                                 .authorization = {}},
                                broken));
}

TEST(RemoteApiGuard, TokensMatchOnlyWhenEveryByteAndTheLengthAgree) {
  const std::string stored(kStored);
  EXPECT_TRUE(tokens_match(stored, stored));
  EXPECT_FALSE(tokens_match(stored.substr(0, 63), stored));
  EXPECT_FALSE(tokens_match(stored + "x", stored));
  // With an 8-bit accumulator, 256 extra characters would wrap the length difference to zero.
  EXPECT_FALSE(tokens_match(stored + std::string(256, '\0'), stored));
  EXPECT_FALSE(tokens_match("", stored));
}

} // namespace
} // namespace desktop::remote_api
