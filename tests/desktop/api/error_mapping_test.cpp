#include "desktop/api/error_mapping.hpp"

#include "base/codec/json.hpp"

#include <gtest/gtest.h>

namespace desktop::api {
namespace {

using namespace std::chrono_literals;

std::string written(const AppError& error) {
  return base::codec::write_compact(error);
}

TEST(RetryAfterTest, WholeSecondsCappedAtSixtyElseTheBackOff) {
  struct Case {
    std::optional<std::string> value;
    int attempt;
    std::chrono::milliseconds wait;
  } cases[] = {
      {" 5 ", 0, 5s},
      {"+5", 1, 5s},
      {"\t7", 0, 7s},
      {"61", 0, 60s},
      {"120", 1, 60s},
      {"0", 0, 0s},
      {"18446744073709551615", 0, 60s},
      // Not whole seconds: the back-off of the attempt.
      {"-5", 0, 500ms},
      {"5.0", 1, 1000ms},
      {"", 0, 500ms},
      {"+", 0, 500ms},
      {"-", 1, 1000ms},
      {"abc", 0, 500ms},
      {"++5", 0, 500ms},
      {"Wed, 21 Oct 2015 07:28:00 GMT", 1, 1000ms},
      {"18446744073709551616", 0, 500ms},
      {"5\x01", 0, 500ms},
      {"5\xC3\xA9", 0, 500ms},
      {std::nullopt, 0, 500ms},
      {std::nullopt, 1, 1000ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("<absent>"));
    base::http::Headers headers{{"content-type", "text/plain"}};
    if (c.value)
      headers.emplace_back("Retry-After", *c.value);
    EXPECT_EQ(parse_retry_after(headers, c.attempt), c.wait);
  }
}

TEST(RetryAfterTest, TheFirstOfRepeatedHeadersCounts) {
  const base::http::Headers headers{{"retry-after", "abc"}, {"retry-after", "5"}};
  EXPECT_EQ(parse_retry_after(headers, 0), 500ms);
}

TEST(EnvelopeTest, OnlyTheTwoSideFxLinkCodesAreRecognised) {
  struct Case {
    std::string body;
    std::uint16_t status;
    std::optional<std::string> expected;
  } cases[] = {
      {R"({"error":{"code":"SIDEFX_REAUTH_REQUIRED","message":"  "}})", 401,
       R"({"code":"sidefx_not_linked","message":"Your SideFX login needs to be renewed. Re-link )"
       R"(your SideFX account to continue.","status":401,"details":{"kind":"sidefx_not_linked",)"
       R"("reauth":true}})"},
      {R"({"error":{"code":"SIDEFX_NOT_LINKED","message":" Link it "}})", 403,
       R"({"code":"sidefx_not_linked","message":" Link it ","status":403,"details":{"kind":)"
       R"("sidefx_not_linked","reauth":false}})"},
      {R"( {"error":{"code":"SIDEFX_NOT_LINKED","message":null,"x":1},"y":[]} )", 429,
       R"({"code":"sidefx_not_linked","message":"This needs a linked SideFX account. Link your )"
       R"(SideFX account to continue.","status":429,"details":{"kind":"sidefx_not_linked",)"
       R"("reauth":false}})"},
      {R"({"error":{"code":"sidefx_not_linked"}})", 401, std::nullopt},
      {R"({"error":{"code":"OTHER","message":"m"}})", 404, std::nullopt},
      {R"({"error":{"code":"SIDEFX_NOT_LINKED"}} x)", 401, std::nullopt},
      {R"({"error":{"code":"SIDEFX_NOT_LINKED","code":"SIDEFX_NOT_LINKED"}})", 401, std::nullopt},
      {"not json", 401, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto error = api_error_from_envelope(c.body, c.status);
    ASSERT_EQ(error.has_value(), c.expected.has_value());
    if (error) {
      EXPECT_EQ(written(*error), *c.expected);
    }
  }
}

TEST(SendErrorMappingTest, EachFailureBecomesItsAppError) {
  const std::string blocked =
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"Cannot publish",)"
      R"("details":{"blockers":[{"path":"a/b","slug":"b","reason":"ARCHIVED"},)"
      R"(["c/d",null,"NOT_FOUND"]],"extra":1}}})";
  const std::string other_404 = R"({"error":{"code":"NOPE","message":"gone"}})";
  struct Case {
    SendError error;
    std::string expected;
  } cases[] = {
      {SendUnauthorized{}, R"({"code":"unauthorized","message":"Not authenticated","status":401})"},
      {SendApp{AppError{ErrorCode::SidefxNotLinked, "m", 401, SidefxNotLinked{true}}},
       R"({"code":"sidefx_not_linked","message":"m","status":401,"details":{"kind":)"
       R"("sidefx_not_linked","reauth":true}})"},
      {SendNetwork{"broken pipe"}, R"({"code":"network_error","message":"broken pipe"})"},
      {SendStatus{413, ""},
       R"({"code":"payload_too_large","message":"Upload rejected: payload too large",)"
       R"("status":413,"details":{"kind":"payload_too_large","sizeBytes":null,"maxBytes":null}})"},
      {SendStatus{413, "too big"},
       R"({"code":"payload_too_large","message":"too big","status":413,"details":{"kind":)"
       R"("payload_too_large","sizeBytes":null,"maxBytes":null}})"},
      {SendStatus{422, blocked},
       R"({"code":"api_error","message":"Cannot publish","status":422,"details":{"kind":)"
       R"("package_not_publishable","blockers":[{"path":"a/b","slug":"b","reason":"ARCHIVED"},)"
       R"({"path":"c/d","slug":null,"reason":"NOT_FOUND"}]}})"},
      {SendStatus{429, "slow down"},
       R"({"code":"rate_limited","message":"Too many requests, please try again later",)"
       R"("status":429})"},
      {SendStatus{429, R"({"error":{"code":"SIDEFX_REAUTH_REQUIRED"}})"},
       R"({"code":"sidefx_not_linked","message":"Your SideFX login needs to be renewed. Re-link )"
       R"(your SideFX account to continue.","status":429,"details":{"kind":"sidefx_not_linked",)"
       R"("reauth":true}})"},
      {SendStatus{404, other_404},
       R"({"code":"api_error","message":"{\"error\":{\"code\":\"NOPE\",\"message\":\"gone\"}}",)"
       R"("status":404})"},
      {SendStatus{500, "boom"}, R"({"code":"api_error","message":"boom","status":500})"},
      {SendStatus{503, "busy"}, R"({"code":"api_error","message":"busy","status":503})"},
      {SendStatus{0, "timed out"}, R"({"code":"api_error","message":"timed out","status":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(written(api_error_from_response(c.error)), c.expected);
  }
}

TEST(SendErrorMappingTest, A422ThatIsNotAReadablePublishRefusalKeepsTheRawBody) {
  const std::string bodies[] = {
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"m"}})",
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"m","details":null}})",
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"m","details":{"other":1}}})",
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"m","details":{"blockers":[["a"]]}}})",
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","details":{"blockers":[]}}})",
      R"({"error":{"code":"OTHER","message":"m","details":{"blockers":[]}}})",
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    const AppError error = api_error_from_response(SendStatus{422, body});
    EXPECT_EQ(error.code, ErrorCode::ApiError);
    EXPECT_EQ(error.message, body);
    EXPECT_EQ(error.status, 422);
    EXPECT_FALSE(error.details.has_value());
  }
}

} // namespace
} // namespace desktop::api
