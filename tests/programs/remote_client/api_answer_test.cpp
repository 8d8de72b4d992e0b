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

// Brackenfold's refusals have their own shape; another server's JSON or text with an error status
// (a web framework's {"message":"Not Found"}) is no refusal of Brackenfold's.
TEST(ApiAnswerTest, TellsBrackenfoldsAnswersFromAnotherProgramsOnItsPort) {
  struct Case {
    int status;
    std::string content_type;
    std::string body;
    bool brackenfold;
  } cases[] = {
      {200, "application/json", R"({"ok":true})", true},
      {200, "text/html", "<html></html>", false},
      {401, "application/json", R"({"error":{"message":"bearer token rejected: x"}})", true},
      {400, "application/json; charset=utf-8",
       R"({"error":{"code":"validation_error","message":"bad"}})", true},
      {404, "", "", true},
      {405, "", "", true},
      {415, "text/plain; charset=utf-8", "Expected request with `Content-Type: application/json`",
       true},
      {413, "text/plain; charset=utf-8", "Failed to buffer the request body: length limit exceeded",
       true},
      {404, "application/json", R"({"message":"Not Found"})", false},
      {401, "application/json", R"({"message":"Unauthorized"})", false},
      {500, "application/json", R"({"error":"boom"})", false},
      {401, "application/json", R"({"error":{"code":"unauthorized"}})", false},
      {404, "text/plain", "Not Found", false},
      {404, "text/html", "<h1>Not Found</h1>", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_brackenfold_answer(c.status, c.content_type, c.body), c.brackenfold)
        << c.status << " " << c.content_type << " " << c.body;
}

} // namespace
} // namespace programs::remote_client
