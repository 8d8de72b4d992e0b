#include "programs/remote_client/api_answer.hpp"

#include <gtest/gtest.h>

namespace programs::remote_client {
namespace {

TEST(ApiAnswerTest, TellsTheGuardsRefusalFromACommandsFailure) {
  EXPECT_FALSE(answer_error(200, R"({"ok":true})"));

  const auto refused = answer_error(401, R"({"error":{"message":"bearer token rejected: x"}})");
  ASSERT_TRUE(refused && refused->is<TokenRefused>());
  EXPECT_EQ(refused->message(), "bearer token rejected: x");

  // A command whose cloud session ran out answers 401 too, with a code: the token was fine.
  const auto unauthorized =
      answer_error(401, R"({"error":{"code":"unauthorized","message":"Session expired"}})");
  ASSERT_TRUE(unauthorized && unauthorized->is<ApiError>());
  EXPECT_EQ(unauthorized->get_if<ApiError>()->code, "unauthorized");
  EXPECT_EQ(unauthorized->message(), "Session expired");
}

TEST(ApiAnswerTest, GivesEachErrorAnswerItsOwnText) {
  struct Case {
    int status;
    std::string body;
    std::string code;
    std::string text;
  } cases[] = {
      {400,
       R"j({"error":{"code":"validation_error","message":"unknown or unsupported command 'x' (GET /v1/commands lists supported names)"}})j",
       "validation_error",
       "unknown or unsupported command 'x' (GET /v1/commands lists supported names)"},
      {503, R"({"error":{"code":"network_error","message":"down","status":503}})", "network_error",
       "down"},
      {403, R"({"error":{"message":"browser Origin not allowed"}})", "",
       "browser Origin not allowed"},
      {415, "Expected request with `Content-Type: application/json`", "",
       "Expected request with `Content-Type: application/json`"},
      {404, "", "", "HTTP 404 Not Found"},
      {599, "", "", "HTTP 599"},
  };
  for (const auto& c : cases) {
    const auto error = answer_error(c.status, c.body);
    ASSERT_TRUE(error && error->is<ApiError>()) << c.status;
    const auto& api = *error->get_if<ApiError>();
    EXPECT_EQ(api.status, c.status);
    EXPECT_EQ(api.code, c.code);
    EXPECT_EQ(api.text, c.text);
    EXPECT_EQ(api.body, c.body);
  }
}

} // namespace
} // namespace programs::remote_client
