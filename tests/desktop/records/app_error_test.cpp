// The application error's JSON value and the cloud error bodies in their three forms.
#include <gtest/gtest.h>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "desktop/records/api_error_body.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop {
namespace {

using base::codec::dump_compact;
using base::codec::read_json;
using base::codec::read_value;
using base::codec::to_value;

std::string value_text(const AppError& e) {
  return dump_compact(to_value(e));
}

TEST(AppErrorJson, StatusAndDetailsLeftOutWhenNone) {
  EXPECT_EQ(value_text(AppError{ErrorCode::ValidationError, "bad"}),
            R"({"code":"validation_error","message":"bad"})");
  EXPECT_EQ(value_text(AppError{ErrorCode::RateLimited, "slow down", 429}),
            R"({"code":"rate_limited","message":"slow down","status":429})");
}

TEST(AppErrorJson, DetailsVariantsSorted) {
  AppError too_large{ErrorCode::PayloadTooLarge, "too big", 413, PayloadTooLargeDetails{}};
  EXPECT_EQ(value_text(too_large),
            R"({"code":"payload_too_large","details":{"kind":"payload_too_large","maxBytes":null,)"
            R"("sizeBytes":null},"message":"too big","status":413})");

  AppError blocked{ErrorCode::ApiError, "blocked", 422,
                   PackageNotPublishable{{{"alice/tool", std::nullopt, "NOT_FOUND"}}}};
  EXPECT_EQ(value_text(blocked),
            R"({"code":"api_error","details":{"blockers":[{"path":"alice/tool","reason":)"
            R"("NOT_FOUND","slug":null}],"kind":"package_not_publishable"},"message":"blocked",)"
            R"("status":422})");

  AppError unavailable{ErrorCode::HoudiniError, "gone", std::nullopt,
                       HoudiniBuildUnavailable{"20.5.100", "20.5", {}}};
  EXPECT_EQ(value_text(unavailable),
            R"({"code":"houdini_error","details":{"availableBuilds":[],"kind":)"
            R"("houdini_build_unavailable","requestedVersion":"20.5.100","versionKey":"20.5"},)"
            R"("message":"gone"})");

  AppError relink{ErrorCode::SidefxNotLinked, "link", 403, SidefxNotLinked{true}};
  EXPECT_EQ(value_text(relink),
            R"({"code":"sidefx_not_linked","details":{"kind":"sidefx_not_linked","reauth":true},)"
            R"("message":"link","status":403})");

  // Compact text keeps the declared order: kind first, then the variant's keys.
  EXPECT_EQ(base::codec::write_compact(too_large),
            R"({"code":"payload_too_large","message":"too big","status":413,"details":)"
            R"({"kind":"payload_too_large","sizeBytes":null,"maxBytes":null}})");
}

TEST(ApiErrorBodyJson, ThreeForms) {
  struct Case {
    const char* body;
    const char* sign_in;
    const char* plain;
    const char* detailed;
  };
  const Case cases[] = {
      {R"({"error":{"code":"X","message":"m","extra":1}})", "ok", "ok", "ok"},
      {R"({"error":{"code":"X"}})", "ok", "ok", "missing field `message` at line 1 column 21"},
      {R"({"error":{"code":"X","message":"m","details":null}})", "ok", "ok", "ok"},
      {R"({"error":{"message":"m"}})", "missing field `code` at line 1 column 24",
       "missing field `code` at line 1 column 24", "missing field `code` at line 1 column 24"},
      {"{}", "missing field `error` at line 1 column 2", "missing field `error` at line 1 column 2",
       "missing field `error` at line 1 column 2"},
      {R"({"error":["X"]})", "ok",
       "invalid length 1, expected struct ApiErrorBody with 2 elements at line 1 column 14",
       "invalid length 1, expected struct ApiErrorBody with 3 elements at line 1 column 14"},
      {R"({"error":["X",null]})", "ok", "ok",
       "invalid type: null, expected a string at line 1 column 18"},
      {R"({"error":["X","m",null]})", "trailing characters at line 1 column 19",
       "trailing characters at line 1 column 19", "ok"},
      {R"({"error":{"code":"X","code":"Y"}})", "duplicate field `code` at line 1 column 27",
       "duplicate field `code` at line 1 column 27", "duplicate field `code` at line 1 column 27"},
  };
  auto result = [](auto r) { return r ? std::string("ok") : r.error().message(); };
  for (const Case& c : cases) {
    EXPECT_EQ(result(read_json<ApiErrorEnvelope>(c.body)), c.sign_in) << c.body;
    EXPECT_EQ(result(read_json<Envelope>(c.body)), c.plain) << c.body;
    EXPECT_EQ(result(read_json<DetailedEnvelope>(c.body)), c.detailed) << c.body;
  }
  auto detailed = read_json<DetailedEnvelope>(
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"m","details":{"blockers":[)"
      R"(["alice/x",null,"NOT_FOUND"],{"path":"bob/y","slug":"y","reason":"ARCHIVED","z":1}]}}})");
  ASSERT_TRUE(detailed) << detailed.error().message();
  ASSERT_TRUE(detailed->error.details);
  auto blockers = read_value<PackageNotPublishableDetails>(*detailed->error.details);
  ASSERT_TRUE(blockers) << blockers.error().message();
  ASSERT_EQ(blockers->blockers.size(), 2u);
  EXPECT_FALSE(blockers->blockers[0].slug);
  EXPECT_EQ(blockers->blockers[1].slug, "y");
  EXPECT_EQ(blockers->blockers[1].reason, "ARCHIVED");
}

TEST(ApiErrorBodyJson, BlockersFromValue) {
  auto read = [](const char* text) {
    auto value = read_json<nlohmann::json>(text);
    auto r = read_value<PackageNotPublishableDetails>(*value);
    return r ? std::string("ok") : r.error().message();
  };
  EXPECT_EQ(read(R"({"blockers":5})"), "invalid type: integer `5`, expected a sequence");
  EXPECT_EQ(read(R"({"blockers":[["a/b","b"]]})"),
            "invalid length 2, expected struct PublishBlocker with 3 elements");
  EXPECT_EQ(read(R"({"blockers":[["a/b","b","R","x"]]})"),
            "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(read(R"({"blockers":[{"path":"a/b","slug":5,"reason":"R"}]})"),
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(read(R"({"blockers":[{"path":"a/b"}]})"), "missing field `reason`");
  EXPECT_EQ(read(R"({})"), "missing field `blockers`");
}

} // namespace
} // namespace desktop
