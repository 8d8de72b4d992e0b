#include "desktop/organizations/organizations.hpp"

#include "desktop/teams/team_cloud_fixture.hpp"

#include <gtest/gtest.h>

namespace desktop::organizations {
namespace {

using fakes::FakeCloud;
using testing::answer_text;

class OrganizationsTest : public testing::TeamCloudTest {};

constexpr std::string_view kPersonal = R"({"name":"Ada","slug":"ada","isPersonal":true})";
constexpr std::string_view kAcme =
    R"({"name":"Acme","slug":"acme","isPersonal":false,"role":"OWNER","memberCount":3,"x":1})";
constexpr std::string_view kBeta = R"({"name":"Beta","slug":"beta","isPersonal":false})";

TEST_F(OrganizationsTest, OrgListSetsThePersonalOrganizationApart) {
  sign_in();
  struct Case {
    std::string organizations;
    std::string expected;
  };
  const std::string acme_out =
      R"({"name":"Acme","slug":"acme","description":null,"avatarUrl":null,"memberCount":3,)"
      R"("isPersonal":false,"role":"OWNER","createdAt":null,"updatedAt":null})";
  const std::string beta_out =
      R"({"name":"Beta","slug":"beta","description":null,"avatarUrl":null,"memberCount":null,)"
      R"("isPersonal":false,"role":null,"createdAt":null,"updatedAt":null})";
  const std::string ada_out =
      R"({"name":"Ada","slug":"ada","description":null,"avatarUrl":null,"memberCount":null,)"
      R"("isPersonal":true,"role":null,"createdAt":null,"updatedAt":null})";
  const std::vector<Case> cases{
      {"[]", R"({"organizations":[],"personalOrg":null})"},
      {fmt::format("[{},{},{}]", kAcme, kPersonal, kBeta),
       R"({"organizations":[)" + acme_out + "," + beta_out + R"(],"personalOrg":)" + ada_out + "}"},
      // Two personal organizations: the first is the personal one, neither is listed.
      {fmt::format(R"([{},{},{}])", kPersonal, kAcme,
                   R"({"name":"Old","slug":"old","isPersonal":true})"),
       R"({"organizations":[)" + acme_out + R"(],"personalOrg":)" + ada_out + "}"},
      {fmt::format("[{}]", kBeta), R"({"organizations":[)" + beta_out + R"(],"personalOrg":null})"},
  };
  for (const auto& c : cases) {
    cloud.answer("/v1/organizations", 200,
                 R"({"organizations":)" + c.organizations + R"(,"page":1})");
    EXPECT_EQ(answer_text(org_list(client)), c.expected) << c.organizations;
  }
  cloud.answer("/v1/organizations", 200, R"({"orgs":[]})");
  EXPECT_EQ(answer_text(org_list(client)),
            R"(error: {"code":"api_error","message":"Failed to parse response: missing field )"
            R"(`organizations` at line 1 column 11"})");
  cloud.answer("/v1/organizations", 200, R"({"organizations":[{"name":"A","slug":"a"}]})");
  EXPECT_EQ(answer_text(org_list(client)),
            R"(error: {"code":"api_error","message":"Failed to parse response: missing field )"
            R"(`isPersonal` at line 1 column 41"})");
}

TEST_F(OrganizationsTest, LibraryAndStoragePaths) {
  sign_in();
  cloud.route_prefix("/v1/organizations/", [](const fakes::LoggedRequest&) {
    return FakeCloud::json(200, R"({"licenses":[{"path":"a/b","packageTitle":"B"}]})");
  });
  EXPECT_EQ(
      answer_text(org_get_library(client, "acme corp&co")),
      R"([{"path":"a/b","packageTitle":"B","creatorName":null,"licenseType":null,)"
      R"("purchasedAt":null,"isCreatorOwned":null,"thumbnailUrl":null,"assignedFrom":null}])");
  EXPECT_EQ(answer_text(org_get_library(client, "a/b?c")).substr(0, 6), "[{\"pat");

  cloud.answer("/v1/storage", 200,
               R"({"storage":[{"id":"s1","type":"s3","name":"Main","bucket":"b"}]})");
  for (const std::optional<std::string>& organization :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("Acme Corp & Sons_1-x")}) {
    EXPECT_EQ(answer_text(list_storage(client, organization)),
              R"([{"id":"s1","type":"s3","name":"Main","endpointUrl":null,"bucket":"b",)"
              R"("region":null,"pathPrefix":null,"publicUrlBase":null,"providerUsername":null,)"
              R"("createdAt":null,"updatedAt":null}])");
  }
  std::vector<std::string> targets;
  for (const auto& request : cloud.requests())
    targets.push_back(request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "/v1/organizations/acme%20corp%26co/library",
                         "/v1/organizations/a%2Fb%3Fc/library",
                         "/v1/storage",
                         "/v1/storage?organization=",
                         "/v1/storage?organization=Acme%20Corp%20%26%20Sons_1-x",
                     }));
}

TEST_F(OrganizationsTest, NothingIsSentSignedOutOrForASlugThatIsNoSegment) {
  EXPECT_EQ(answer_text(org_list(client)),
            R"(error: {"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_EQ(org_get_library(client, "acme").error().status, 401);
  EXPECT_EQ(list_storage(client, std::nullopt).error().message, "Not authenticated");
  sign_in();
  for (const char* slug : {"", ".", ".."})
    EXPECT_EQ(org_get_library(client, slug).error().code, ErrorCode::ValidationError) << slug;
  EXPECT_EQ(org_get_library(client, "").error().message, "Organization slug must not be empty");
  EXPECT_EQ(org_get_library(client, "..").error().message, "Organization slug cannot be '..'");
  EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(OrganizationsTest, A401RenewsTheTokensOnce) {
  sign_in();
  cloud.guard("/v1/organizations", "a2",
              R"({"organizations":[{"name":"Ada","slug":"ada","isPersonal":true}]})");
  cloud.answer("/v1/auth/refresh", 200, FakeCloud::token_body("a2", "r2"));
  auto listed = org_list(client);
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  EXPECT_EQ(listed->personal_org->slug, "ada");
  EXPECT_EQ(cloud.requests_to("/v1/auth/refresh").size(), 1u);
  EXPECT_EQ(cloud.requests_to("/v1/organizations").size(), 2u);

  // Refused renewal: signed out as far as the command can tell, one renewal tried.
  cloud.clear_requests();
  cloud.guard("/v1/organizations", "a3", "{}");
  cloud.answer("/v1/auth/refresh", 401, R"({"error":{"code":"INVALID_GRANT"}})");
  EXPECT_EQ(answer_text(org_list(client)),
            R"(error: {"code":"unauthorized","message":"Not authenticated","status":401})");
  EXPECT_EQ(cloud.requests_to("/v1/auth/refresh").size(), 1u);
}

} // namespace
} // namespace desktop::organizations
