#include "desktop/auth/user_library.hpp"

#include "desktop/api/cloud_fixture.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace desktop::auth {
namespace {

using fakes::FakeCloud;

class UserLibraryTest : public testing::CloudTest {
protected:
  std::string profile(std::string body) {
    cloud.answer("/v1/user/profile", 200, std::move(body));
    auto result = user_get_profile(client);
    return result ? base::codec::write_compact(*result) : "error: " + result.error().message;
  }
  std::string library(std::string body) {
    cloud.answer("/v1/user/library", 200, std::move(body));
    auto result = user_get_library(client);
    return result ? base::codec::write_compact(*result) : "error: " + result.error().message;
  }
  std::vector<std::string> debug_lines() const {
    return lines("brackenfold_desktop_lib::commands::auth", base::log::Level::Debug);
  }
};

TEST_F(UserLibraryTest, SignedOutReachesNothing) {
  EXPECT_EQ(user_get_profile(client).error().status, 401);
  EXPECT_EQ(user_get_library(client).error().message, "Not authenticated");
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(UserLibraryTest, Profile) {
  sign_in();
  EXPECT_EQ(profile(R"({"id":"u1","email":"e","secret":"x"})"),
            R"({"id":"u1","email":"e","username":null,"name":null,"avatarUrl":null,"bio":null,)"
            R"("portfolioUrl":null,"isCreator":null,"creatorId":null,"createdAt":null,)"
            R"("updatedAt":null})");
  EXPECT_EQ(profile(R"({"id":"u1","email":"e","avatarUrl":"https://x/a.png","isCreator":true,)"
                    R"("createdAt":"yesterday"})"),
            R"({"id":"u1","email":"e","username":null,"name":null,"avatarUrl":"https://x/a.png",)"
            R"("bio":null,"portfolioUrl":null,"isCreator":true,"creatorId":null,)"
            R"("createdAt":"yesterday","updatedAt":null})");
  EXPECT_EQ(debug_lines(), (std::vector<std::string>{"[profile] fetched (avatar: no)",
                                                     "[profile] fetched (avatar: yes)"}));
  EXPECT_EQ(profile(R"({"id":"u1"})"),
            "error: Failed to parse response: missing field `email` at line 1 column 11");
  EXPECT_EQ(profile(R"({"id":"u1","email":"e","isCreator":"yes"})"),
            "error: Failed to parse response: invalid type: string \"yes\", expected a boolean "
            "at line 1 column 40");
  EXPECT_EQ(api_warnings().back(),
            "GET /v1/user/profile response parse failed (41 bytes): invalid type: string "
            "\"yes\", expected a boolean at line 1 column 40");
  EXPECT_EQ(profile(""),
            "error: Failed to parse response: EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(cloud.requests_to("/v1/user/profile").at(0).header("authorization"), "Bearer a1");
}

TEST_F(UserLibraryTest, OnlyWebAddressesReachThePage) {
  sign_in();
  struct Case {
    const char* given;
    bool kept;
  };
  const Case cases[] = {
      {"https://cdn.example.com/a.png", true},
      {"HTTP://cdn.example.com/a.png", true},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {" javascript:alert(1)", false},
      {"data:image/svg+xml,<svg onload=alert(1)>", false},
      {"file:///etc/passwd", false},
      {"//cdn.example.com/a.png", false},
      {"https:///a.png", false},
      {"https://cdn.example.com/a\n.png", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const nlohmann::json url = c.given;
    const std::string expected = c.kept ? c.given : "(none)";
    cloud.answer("/v1/user/profile", 200,
                 R"({"id":"u1","email":"e","avatarUrl":)" + url.dump() + R"(,"portfolioUrl":)" +
                     url.dump() + "}");
    auto shown = user_get_profile(client);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->avatar_url.value_or("(none)"), expected);
    EXPECT_EQ(shown->portfolio_url.value_or("(none)"), expected);
    cloud.answer("/v1/user/library", 200,
                 R"({"licenses":[{"path":"a/b","packageTitle":"B","thumbnailUrl":)" + url.dump() +
                     "}]}");
    auto listed = user_get_library(client);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->at(0).thumbnail_url.value_or("(none)"), expected);
  }
}

TEST_F(UserLibraryTest, Library) {
  sign_in();
  EXPECT_EQ(library(R"({"licenses":[]})"), "[]");
  EXPECT_EQ(library(R"({"licenses":[{"path":"a/b","packageTitle":"B","assignedFrom":"x"},)"
                    R"(["c/d","D","Cee","perpetual","2024",false,null]]})"),
            R"([{"path":"a/b","packageTitle":"B","creatorName":null,"licenseType":null,)"
            R"("purchasedAt":null,"isCreatorOwned":null,"thumbnailUrl":null},)"
            R"({"path":"c/d","packageTitle":"D","creatorName":"Cee","licenseType":"perpetual",)"
            R"("purchasedAt":"2024","isCreatorOwned":false,"thumbnailUrl":null}])");
  EXPECT_EQ(library(R"([{"path":"a/b","packageTitle":"B"}])"),
            "error: Failed to parse response: invalid type: map, expected a sequence at line 1 "
            "column 1");
  EXPECT_EQ(library("{}"),
            "error: Failed to parse response: missing field `licenses` at line 1 column 2");
  EXPECT_EQ(library(R"({"licenses":[{"path":"a/b","packageTitle":"B"},{"path":"c/d"}]})"),
            "error: Failed to parse response: missing field `packageTitle` at line 1 column 61");
}

} // namespace
} // namespace desktop::auth
