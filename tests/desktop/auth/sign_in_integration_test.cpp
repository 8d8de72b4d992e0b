#include "desktop/auth/sign_in.hpp"

#include "desktop/api/cloud_fixture.hpp"
#include "desktop/auth/stored_credentials.hpp"
#include "desktop/db/meta.hpp"
#include "desktop/db/migration.hpp"

#include <gtest/gtest.h>

namespace desktop::auth {
namespace {

using fakes::FakeCloud;

constexpr std::string_view kUser =
    R"({"id":"u1","email":"ada@example.com","username":null,"extra":1})";

class SignInTest : public testing::CloudTest {
protected:
  void SetUp() override { ASSERT_TRUE(db::init_db().has_value()); }

  // A sign-in waiting for its callback with state "s1".
  void begin(std::string state = "s1") { oauth_state.set_pending(std::move(state)); }

  void tokens_for(std::string_view user = kUser, std::string access = "a1") {
    cloud.answer("/v1/auth/token", 200,
                 FakeCloud::token_body(access, "r1", 3600, std::string(user)));
  }

  std::optional<std::string> last_user_id() {
    auto db = db::open_db();
    return db::meta_get(*db, db::kLastUserIdKey).value();
  }
  // Rows of the two team caches.
  int cached_rows() {
    auto db = db::open_db();
    int rows = 0;
    for (const char* table : {"shared_project_cache", "team_project_drafts"}) {
      auto row = db->query_first(std::string("SELECT COUNT(*) FROM ") + table);
      rows += static_cast<int>(row.value()->raw_int64(0));
    }
    return rows;
  }
  void seed_caches() {
    auto db = db::open_db();
    ASSERT_TRUE(
        db->execute_batch(
              "INSERT INTO team_project_drafts (project_id, org_slug, team_slug, data, updated_at) "
              "VALUES ('p', 'o', 't', '{}', 'now');")
            .has_value());
  }

  OAuthState oauth_state;
};

TEST_F(SignInTest, InitiateKeepsTheServicesStateAndReturnsItsAddress) {
  cloud.answer("/v1/auth/login/initiate", 200,
               R"({"authUrl":"https://sign.example/a?x=1","state":"s9","other":true})");
  auto url = auth_login_initiate(client, oauth_state);
  ASSERT_TRUE(url.has_value()) << url.error().message;
  EXPECT_EQ(*url, "https://sign.example/a?x=1");
  EXPECT_EQ(oauth_state.pending(), "s9");
  const auto request = cloud.requests_to("/v1/auth/login/initiate").at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, R"({"redirectUri":"brackenfold://callback"})");
  EXPECT_FALSE(request.has_header("authorization"));
}

TEST_F(SignInTest, InitiateFailures) {
  struct Case {
    fakes::ScriptedAnswer answer;
    std::string error;
    std::optional<std::string> pending;
  } cases[] = {
      {FakeCloud::json(200, R"({"authUrl":"http://sign.example","state":"s2"})"),
       R"({"code":"api_error","message":"Login initiate returned a non-HTTPS auth URL"})", "s2"},
      {FakeCloud::json(200, R"({"authUrl":"HTTPS://sign.example","state":"s3"})"),
       R"({"code":"api_error","message":"Login initiate returned a non-HTTPS auth URL"})", "s3"},
      {FakeCloud::json(503, "down"),
       R"({"code":"api_error","message":"Login initiate failed: down","status":503})",
       std::nullopt},
      {FakeCloud::json(200, R"({"authUrl":"https://x"})"),
       R"({"code":"internal_error","message":"Failed to parse initiate response: missing field )"
       R"(`state` at line 1 column 23"})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    OAuthState state;
    cloud.answer("/v1/auth/login/initiate", c.answer);
    auto url = auth_login_initiate(client, state);
    ASSERT_FALSE(url.has_value());
    EXPECT_EQ(base::codec::write_compact(url.error()), c.error);
    EXPECT_EQ(state.pending(), c.pending);
  }
}

TEST_F(SignInTest, ExchangesTheCodeAndSavesTheSignIn) {
  begin();
  tokens_for();
  auto user = complete_oauth_login("c1", "s1", client, oauth_state);
  ASSERT_TRUE(user.has_value()) << user.error().code;
  EXPECT_EQ(user->id, "u1");
  EXPECT_EQ(oauth_state.pending(), std::nullopt);

  const auto request = cloud.requests_to("/v1/auth/token").at(0);
  EXPECT_EQ(request.body, R"({"code":"c1","state":"s1"})");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_FALSE(request.has_header("authorization"));
  const std::int64_t now = api::unix_seconds_now();
  const auto stored = api::get_credentials().value().value();
  EXPECT_GE(stored.expires_at, now + 3600 - 5);
  EXPECT_LE(stored.expires_at, now + 3600);
  EXPECT_EQ(stored_text(),
            R"({"accessToken":"a1","refreshToken":"r1","expiresAt":)" +
                std::to_string(stored.expires_at) +
                R"(,"tokenType":"Bearer","user":{"id":"u1","email":"ada@example.com",)"
                R"("username":null,"avatarUrl":null}})");
}

TEST_F(SignInTest, AStateThatIsNotThePendingOneSendsNothing) {
  tokens_for();
  // No pending sign-in (after a restart), then near misses that clear the pending one.
  EXPECT_EQ(complete_oauth_login("c", "s1", client, oauth_state).error(),
            (OAuthError{"INVALID_STATE", "Desktop CSRF state did not match the callback"}));
  for (const std::string wrong : {"S1", "s1 ", ""}) {
    begin();
    EXPECT_EQ(complete_oauth_login("c", wrong, client, oauth_state).error().code, "INVALID_STATE");
    EXPECT_EQ(oauth_state.pending(), std::nullopt);
    // The right link for the same attempt now fails as well.
    EXPECT_EQ(complete_oauth_login("c", "s1", client, oauth_state).error().code, "INVALID_STATE");
  }
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_FALSE(std::filesystem::exists(credentials_file()));
}

TEST_F(SignInTest, OnlyTheLatestInitiatedSignInCompletes) {
  cloud.answer_in_turn("/v1/auth/login/initiate",
                       {FakeCloud::json(200, R"({"authUrl":"https://a","state":"first"})"),
                        FakeCloud::json(200, R"({"authUrl":"https://b","state":"second"})")});
  ASSERT_TRUE(auth_login_initiate(client, oauth_state));
  ASSERT_TRUE(auth_login_initiate(client, oauth_state));
  tokens_for();
  EXPECT_EQ(complete_oauth_login("c", "first", client, oauth_state).error().code, "INVALID_STATE");
  ASSERT_TRUE(auth_login_initiate(client, oauth_state));
  EXPECT_TRUE(complete_oauth_login("c", "second", client, oauth_state).has_value());
}

TEST_F(SignInTest, ARefusedExchangeCarriesTheServicesError) {
  std::string page;
  for (int i = 0; i < 600; ++i)
    page += (i % 2 == 0) ? "a" : "\xE2\x82\xAC";
  struct Case {
    fakes::ScriptedAnswer answer;
    OAuthError error;
  } cases[] = {
      {FakeCloud::json(400, R"({"error":{"code":"CODE_EXPIRED","message":"Code expired"}})"),
       {"CODE_EXPIRED", "Code expired"}},
      {FakeCloud::json(400, R"({"error":{"code":"CODE_EXPIRED"}})"),
       {"CODE_EXPIRED", std::nullopt}},
      {FakeCloud::json(502, ""), {"INTERNAL", "Token exchange failed with an empty response"}},
      {fakes::ScriptedAnswer{500, page, "text/html"},
       {"INTERNAL", "Token exchange failed: " + page.substr(0, 250 + 250 * 3)}},
      {FakeCloud::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":1,)"
                            R"("token_type":"t"})"),
       {"INTERNAL", "Failed to parse token response: missing field `user` at line 1 column 72"}},
      {FakeCloud::json(200, R"({"access_token":"a","refresh_token":"r","expires_in":1.5,)"
                            R"("token_type":"t","user":{"id":"u","email":"e"}})"),
       {"INTERNAL", "Failed to parse token response: invalid type: floating point `1.5`, "
                    "expected i64 at line 1 column 56"}},
      {FakeCloud::json(200, FakeCloud::token_body("a", "r", 1, R"({"id":"u"})")),
       {"INTERNAL", "Failed to parse token response: missing field `email` at line 1 column 94"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.description.value_or(c.error.code).substr(0, 60));
    begin();
    cloud.answer("/v1/auth/token", c.answer);
    auto user = complete_oauth_login("c", "s1", client, oauth_state);
    ASSERT_FALSE(user.has_value());
    EXPECT_EQ(user.error(), c.error);
    EXPECT_FALSE(std::filesystem::exists(credentials_file()));
  }
}

TEST_F(SignInTest, AnotherAccountEmptiesTheTeamCaches) {
  begin();
  tokens_for();
  seed_caches();
  ASSERT_TRUE(complete_oauth_login("c", "s1", client, oauth_state));
  EXPECT_EQ(last_user_id(), "u1");
  EXPECT_EQ(cached_rows(), 1) << "a first sign-in clears nothing";

  ASSERT_TRUE(clear_credentials({}));
  begin();
  ASSERT_TRUE(complete_oauth_login("c", "s1", client, oauth_state));
  EXPECT_EQ(cached_rows(), 1) << "the same account again clears nothing";

  begin();
  tokens_for(R"({"id":"u2","email":"bob@example.com"})", "a2");
  ASSERT_TRUE(complete_oauth_login("c", "s1", client, oauth_state));
  EXPECT_EQ(cached_rows(), 0);
  EXPECT_EQ(last_user_id(), "u2");
}

TEST_F(SignInTest, ADatabaseThatWillNotOpenDoesNotStopTheSignIn) {
  const auto db_file = home.path() / ".brackenfold" / "projects.db";
  std::filesystem::remove(db_file);
  std::filesystem::create_directories(db_file);
  begin();
  tokens_for();
  int rebuilt = 0;
  int succeeded = 0;
  oauth_callback_task(client, oauth_state, "c", "s1",
                      SignInHooks{[&]() -> std::expected<void, AppError> {
                                    ++rebuilt;
                                    return {};
                                  },
                                  [&] { ++succeeded; }, [](const OAuthError&) { FAIL(); }});
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(succeeded, 1);
  EXPECT_TRUE(std::filesystem::exists(credentials_file()));
  const auto warnings = lines("brackenfold_desktop_lib::commands::auth", base::log::Level::Warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Account-switch handling failed: ")) << warnings[0];
  EXPECT_EQ(lines("brackenfold_desktop_lib::deep_link", base::log::Level::Info),
            std::vector<std::string>{"OAuth token exchange succeeded; signed in"});
}

TEST_F(SignInTest, TheCallbackTaskReportsFailuresAndTrayTrouble) {
  std::vector<OAuthError> failures;
  const SignInHooks hooks{[] {
                            return std::expected<void, AppError>(std::unexpected(AppError{
                                ErrorCode::InternalError, "no tray", std::nullopt, std::nullopt}));
                          },
                          [] {}, [&](const OAuthError& error) { failures.push_back(error); }};
  oauth_callback_task(client, oauth_state, "c", "wrong", hooks);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].code, "INVALID_STATE");
  begin();
  tokens_for();
  oauth_callback_task(client, oauth_state, "c", "s1", hooks);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(lines("brackenfold_desktop_lib::deep_link", base::log::Level::Warn),
            (std::vector<std::string>{"OAuth token exchange failed: INVALID_STATE",
                                      "Tray rebuild after login failed: no tray"}));
}

TEST_F(SignInTest, SignOutRemovesTheFileAndRebuildsTheTray) {
  int rebuilt = 0;
  const auto rebuild = [&]() -> std::expected<void, AppError> {
    ++rebuilt;
    return {};
  };
  ASSERT_TRUE(clear_credentials(rebuild)) << "signed out already is a success";
  sign_in();
  ASSERT_TRUE(clear_credentials(rebuild));
  EXPECT_FALSE(std::filesystem::exists(credentials_file()));
  EXPECT_EQ(rebuilt, 2);
  EXPECT_EQ(api::require_credentials().error().message, "Not authenticated");

  const auto failing = [] {
    return std::expected<void, AppError>(
        std::unexpected(AppError{ErrorCode::InternalError, "no tray", std::nullopt, std::nullopt}));
  };
  sign_in();
  ASSERT_TRUE(clear_credentials(failing));
  EXPECT_EQ(lines("brackenfold_desktop_lib::commands::auth", base::log::Level::Warn),
            std::vector<std::string>{"Tray rebuild after logout failed: no tray"});
}

TEST_F(SignInTest, SignOutThatCannotRemoveTheFileKeepsTheSession) {
  std::filesystem::create_directories(credentials_file() / "inside");
  int rebuilt = 0;
  auto result = clear_credentials([&]() -> std::expected<void, AppError> {
    ++rebuilt;
    return {};
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(base::codec::write_compact(result.error()),
            R"({"code":"internal_error","message":"Failed to remove credentials file: Is a )"
            R"(directory"})");
  EXPECT_EQ(rebuilt, 0);
  EXPECT_TRUE(std::filesystem::exists(credentials_file()));
}

} // namespace
} // namespace desktop::auth
