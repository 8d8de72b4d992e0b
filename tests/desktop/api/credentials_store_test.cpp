#include "desktop/api/credentials_store.hpp"

#include "desktop/api/cloud_fixture.hpp"
#include "desktop/api/token_exchange_error.hpp"
#include "desktop/auth/stored_credentials.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>

namespace desktop::api {
namespace {

using CredentialsStoreTest = testing::CloudTest;
using testing::sample_credentials;

constexpr std::string_view kStored =
    R"({"accessToken":"a1","refreshToken":"r1","expiresAt":1700003600,"tokenType":"Bearer",)"
    R"("user":{"id":"u1","email":"ada@example.com","username":"ada","avatarUrl":null}})";

TEST_F(CredentialsStoreTest, NoFileIsSignedOut) {
  auto stored = get_credentials();
  ASSERT_TRUE(stored.has_value());
  EXPECT_FALSE(stored->has_value());
  auto required = require_credentials();
  ASSERT_FALSE(required.has_value());
  EXPECT_EQ(base::codec::write_compact(required.error()),
            R"({"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_EQ(current_user_id(), std::nullopt);
  auto command = auth::read_stored_credentials();
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(base::codec::write_compact(*command), "null");
}

TEST_F(CredentialsStoreTest, SavedCompactPrivateAndReadBack) {
  sign_in();
  EXPECT_EQ(stored_text(), kStored);
  struct stat info {};
  ASSERT_EQ(::stat(credentials_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(credentials_file().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(fakes::names_in(credentials_file().parent_path()),
            std::vector<std::string>{"credentials.json"});
  EXPECT_EQ(current_user_id(), "u1");
  auto command = auth::read_stored_credentials();
  ASSERT_TRUE(command && *command);
  EXPECT_EQ(base::codec::write_compact(*command), kStored);
}

TEST_F(CredentialsStoreTest, FileFormsThatRead) {
  struct Case {
    std::string text;
    std::string written_back;
  } cases[] = {
      // Unknown keys are skipped and gone after the next save; absent optional texts are null.
      {R"({"extra":[1,{"x":null}],"accessToken":"a","refreshToken":"r","expiresAt":-5,)"
       R"("tokenType":"t","user":{"id":"i","email":"e","more":true}})",
       R"({"accessToken":"a","refreshToken":"r","expiresAt":-5,"tokenType":"t",)"
       R"("user":{"id":"i","email":"e","username":null,"avatarUrl":null}})"},
      {R"(["a","r",9223372036854775807,"t",["i","e",null,"http://x/a.png"]])"
       "\n",
       R"({"accessToken":"a","refreshToken":"r","expiresAt":9223372036854775807,"tokenType":"t",)"
       R"("user":{"id":"i","email":"e","username":null,"avatarUrl":"http://x/a.png"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_credentials_text(c.text);
    auto stored = get_credentials();
    ASSERT_TRUE(stored && *stored) << (stored ? "none" : stored.error().message());
    ASSERT_TRUE(save_credentials(**stored).has_value());
    EXPECT_EQ(stored_text(), c.written_back);
  }
}

TEST_F(CredentialsStoreTest, BrokenFilesAreNeitherSignedInNorOut) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Failed to parse credentials: EOF while parsing a value at line 1 column 0"},
      {R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"tokenType":"t"})",
       "Failed to parse credentials: missing field `user` at line 1 column 68"},
      {R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"tokenType":"t","user":{"id":"i"}})",
       "Failed to parse credentials: missing field `email` at line 1 column 85"},
      {R"({"accessToken":"a","refreshToken":"r","expiresAt":1.0,"tokenType":"t"})",
       "Failed to parse credentials: invalid type: floating point `1.0`, expected i64 at line 1 "
       "column 53"},
      {R"({"accessToken":"a","refreshToken":"r","expiresAt":1e3,"tokenType":"t"})",
       "Failed to parse credentials: invalid type: floating point `1000.0`, expected i64 at line "
       "1 column 53"},
      {R"({"accessToken":"a","refreshToken":"r","expiresAt":"1","tokenType":"t"})",
       "Failed to parse credentials: invalid type: string \"1\", expected i64 at line 1 column 53"},
      {R"({"accessToken":"a","accessToken":"b"})",
       "Failed to parse credentials: duplicate field `accessToken` at line 1 column 32"},
      {std::string(kStored) + " x",
       "Failed to parse credentials: trailing characters at line 1 column " +
           std::to_string(kStored.size() + 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_credentials_text(c.text);
    auto stored = get_credentials();
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error().message(), c.message);
    auto required = require_credentials();
    ASSERT_FALSE(required.has_value());
    EXPECT_EQ(base::codec::write_compact(required.error()),
              base::codec::write_compact(
                  AppError{ErrorCode::InternalError, c.message, std::nullopt, std::nullopt}));
    EXPECT_EQ(current_user_id(), std::nullopt);
    EXPECT_EQ(auth::read_stored_credentials().error().message, c.message);
  }
}

TEST_F(CredentialsStoreTest, UnreadableFilesNameTheSystemsReason) {
  std::filesystem::create_directories(credentials_file());
  auto stored = get_credentials();
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error().message(), "Failed to read credentials file: Is a directory");
  std::filesystem::remove(credentials_file());

  write_credentials_text("{\"accessToken\":\"\xFF\"}");
  stored = get_credentials();
  ASSERT_FALSE(stored.has_value());
  EXPECT_TRUE(stored.error().message().starts_with("Failed to read credentials file: "))
      << stored.error().message();
}

TEST_F(CredentialsStoreTest, AFailedSaveLeavesTheOldFile) {
  sign_in();
  const std::string before = stored_text();
  const auto folder = credentials_file().parent_path();
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
  if (::access(folder.c_str(), W_OK) == 0)
    GTEST_SKIP() << "running with rights that ignore folder permissions";
  auto saved = save_credentials(sample_credentials("a2", "r2"));
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().message(), "Failed to write credentials file: Permission denied");
  EXPECT_EQ(stored_text(), before);
}

TEST(ExpiryTest, CountsFromNowAndHoldsAtTheEndsOfTheRange) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(expiry_after(1000, 3600), 4600);
  EXPECT_EQ(expiry_after(1000, 0), 1000);
  EXPECT_EQ(expiry_after(1000, -5000), -4000);
  EXPECT_EQ(expiry_after(1000, kMax), kMax);
  EXPECT_EQ(expiry_after(-1000, kMin), kMin);
}

TEST(TokenExchangeErrorTest, TheServicesErrorOrTheStartOfTheBody) {
  const std::string page(600, 'p');
  // 600 two-byte characters: the cut counts characters, not bytes.
  std::string wide;
  for (int i = 0; i < 600; ++i)
    wide += "\xC3\xA9";
  struct Case {
    std::string body;
    std::string code;
    std::optional<std::string> message;
  } cases[] = {
      {R"({"error":{"code":"BAD_CODE","message":"The code expired"}})", "BAD_CODE",
       "The code expired"},
      {R"({"error":{"code":"BAD_CODE"}})", "BAD_CODE", std::nullopt},
      {R"({"error":["BAD_CODE"]})", "BAD_CODE", std::nullopt},
      {"", "INTERNAL", "Token exchange failed with an empty response"},
      {" ", "INTERNAL", "Token exchange failed:  "},
      {R"({"error":{"message":"no code"}})", "INTERNAL",
       R"(Token exchange failed: {"error":{"message":"no code"}})"},
      {R"({"error":{"code":"X"}} trailing)", "INTERNAL",
       R"(Token exchange failed: {"error":{"code":"X"}} trailing)"},
      {page, "INTERNAL", "Token exchange failed: " + page.substr(0, 500)},
      {wide, "INTERNAL", "Token exchange failed: " + wide.substr(0, 1000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    const auto error = token_exchange_error_from_body(c.body);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, c.message);
  }
}

} // namespace
} // namespace desktop::api
