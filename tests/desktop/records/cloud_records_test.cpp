// The JSON forms of the cloud records the desktop reads and hands on: teams and members (with
// the flattening of member entries), organizations, storage and libraries, creator packages,
// the stored sign-in and token answers, the personal project pull and push, presigned uploads
// and a package hook's variable values.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "desktop/creator/creator_packages.hpp"
#include "desktop/packages/bf_setup_result.hpp"
#include "desktop/records/api_project.hpp"
#include "desktop/records/credentials.hpp"
#include "desktop/records/organizations.hpp"
#include "desktop/records/presign.hpp"
#include "desktop/records/team_members.hpp"
#include "desktop/records/teams.hpp"
#include "desktop/records/user.hpp"

namespace desktop {
namespace {

using base::codec::read_json;
using base::codec::to_value;
using base::codec::write_compact;

// The record read from `text` and written back compact, or the reading error.
template <class T> std::string round_trip(std::string_view text) {
  auto read = read_json<T>(text);
  return read ? write_compact(*read) : "error: " + read.error().message();
}

struct Case {
  std::string text;
  std::string result;
};

template <class T> void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(round_trip<T>(c.text), c.result);
  }
}

TEST(TeamRecords, TeamsAreWrittenWithEveryKey) {
  expect_cases<TeamsResponse>({
      {R"({"teams":[]})", R"({"teams":[]})"},
      {R"({"teams":[{"id":"t","name":"T","slug":"t","extra":{"x":[1]}}]})",
       R"({"teams":[{"id":"t","name":"T","slug":"t","description":null,"isPrivate":null,)"
       R"("memberCount":null,"role":null,"sampleMembers":null,"createdAt":null,)"
       R"("updatedAt":null}]})"},
      {R"({"teams":[{"id":"t","name":"T","slug":"t","memberCount":-3,"isPrivate":false,)"
       R"("sampleMembers":[],"role":"Lead"}]})",
       R"({"teams":[{"id":"t","name":"T","slug":"t","description":null,"isPrivate":false,)"
       R"("memberCount":-3,"role":"Lead","sampleMembers":[],"createdAt":null,"updatedAt":null}]})"},
      {R"({"teams":[{"id":"t","name":"T","slug":"t","sampleMembers":[{"userId":"u","x":1}]}]})",
       R"({"teams":[{"id":"t","name":"T","slug":"t","description":null,"isPrivate":null,)"
       R"("memberCount":null,"role":null,"sampleMembers":[{"userId":"u","name":null,)"
       R"("avatarUrl":null}],"createdAt":null,"updatedAt":null}]})"},
      // The array form takes the list as its single element.
      {R"([[["t","T","t",null,null,null,null,null,null,null]]])",
       R"({"teams":[{"id":"t","name":"T","slug":"t","description":null,"isPrivate":null,)"
       R"("memberCount":null,"role":null,"sampleMembers":null,"createdAt":null,)"
       R"("updatedAt":null}]})"},
  });
}

TEST(TeamRecords, ReadingErrors) {
  expect_cases<TeamsResponse>({
      {R"({"teams":[{"id":"t","name":"T","slug":"t","sampleMembers":null,"sampleMembers":[]}]})",
       "error: duplicate field `sampleMembers` at line 1 column 78"},
      {R"({"teams":[{"id":"t","name":"T","slug":"t","sampleMembers":[{"name":"A"}]}]})",
       "error: missing field `userId` at line 1 column 71"},
      {R"({"teams":[{"id":"t","name":"T","slug":"t","memberCount":3.0}]})",
       "error: invalid type: floating point `3.0`, expected i64 at line 1 column 59"},
      {R"({"teams":[{"id":"t","name":"T","slug":"t","isPrivate":"yes"}]})",
       "error: invalid type: string \"yes\", expected a boolean at line 1 column 59"},
      {R"([{"id":"t","name":"T","slug":"t"}])",
       "error: invalid type: map, expected a sequence at line 1 column 1"},
      {R"({"teams":null})", "error: invalid type: null, expected a sequence at line 1 column 13"},
  });
  EXPECT_EQ(round_trip<Team>(R"(["t","T","t"])"),
            "error: invalid length 3, expected struct Team with 10 elements at line 1 column 13");
}

TEST(TeamRecords, MemberEntriesAreFlattened) {
  auto read = read_json<TeamMembersWithAvailableResponse>(
      R"({"members":[["admin",null,["u1",null,null,null]],)"
      R"({"role":"member","joinedAt":"2024","user":{"id":"u2","name":"B","email":"b@x",)"
      R"("avatarUrl":"https://a","secret":1},"x":2}],)"
      R"("available":[{"organizationRole":"owner","user":{"id":"u2","email":null}}]})");
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(write_compact(flatten_team_members(std::move(*read))),
            R"({"members":[{"userId":"u1","email":"","name":null,"avatarUrl":null,)"
            R"("role":"admin","joinedAt":null},{"userId":"u2","email":"b@x","name":"B",)"
            R"("avatarUrl":"https://a","role":"member","joinedAt":"2024"}],)"
            R"("available":[{"userId":"u2","email":"","name":null,"avatarUrl":null,)"
            R"("organizationRole":"owner","joinedAt":null}]})");

  auto added = read_json<ApiTeamMember>(R"({"role":"r","user":{"id":"u"}})");
  ASSERT_TRUE(added);
  EXPECT_EQ(write_compact(flatten_team_member(std::move(*added))),
            R"({"userId":"u","email":"","name":null,"avatarUrl":null,"role":"r","joinedAt":null})");
}

TEST(TeamRecords, MemberReadingErrors) {
  expect_cases<TeamMembersWithAvailableResponse>({
      {R"({"members":[{"user":{"id":"u"}}],"available":[]})",
       "error: missing field `role` at line 1 column 31"},
      {R"({"members":[],"available":[{"user":{"id":"u"}}]})",
       "error: missing field `organizationRole` at line 1 column 46"},
      {R"({"members":[{"role":"admin","user":{"name":"A"}}],"available":[]})",
       "error: missing field `id` at line 1 column 47"},
      {R"({"members":null,"available":[]})",
       "error: invalid type: null, expected a sequence at line 1 column 15"},
  });
  EXPECT_EQ(round_trip<ApiTeamMember>(R"(["admin",null])"),
            "error: invalid length 2, expected struct ApiTeamMember with 3 elements at line 1 "
            "column 14");
  EXPECT_EQ(round_trip<ApiMemberUser>(R"(["u"])"),
            "error: invalid length 1, expected struct ApiMemberUser with 4 elements at line 1 "
            "column 5");
}

TEST(OrganizationRecords, ThePersonalOrganizationIsSetApart) {
  const auto split = [](std::string_view text) {
    auto read = read_json<OrganizationsResponse>(text);
    return read ? write_compact(split_organizations(std::move(read->organizations)))
                : "error: " + read.error().message();
  };
  EXPECT_EQ(split(R"({"organizations":[]})"), R"({"organizations":[],"personalOrg":null})");
  EXPECT_EQ(
      split(R"({"organizations":[{"name":"A","slug":"a","isPersonal":false,"memberCount":-2},)"
            R"({"name":"Me","slug":"me","isPersonal":true,"role":"owner"},)"
            R"({"name":"Me2","slug":"me2","isPersonal":true}]})"),
      R"({"organizations":[{"name":"A","slug":"a","description":null,"avatarUrl":null,)"
      R"("memberCount":-2,"isPersonal":false,"role":null,"createdAt":null,)"
      R"("updatedAt":null}],"personalOrg":{"name":"Me","slug":"me","description":null,)"
      R"("avatarUrl":null,"memberCount":null,"isPersonal":true,"role":"owner",)"
      R"("createdAt":null,"updatedAt":null}})");
  // The remote-control form: keys sorted.
  auto read = read_json<OrganizationsResponse>(
      R"({"organizations":[{"name":"A","slug":"a","isPersonal":false}]})");
  ASSERT_TRUE(read);
  EXPECT_EQ(to_value(split_organizations(read->organizations)).dump(),
            R"({"organizations":[{"avatarUrl":null,"createdAt":null,"description":null,)"
            R"("isPersonal":false,"memberCount":null,"name":"A","role":null,"slug":"a",)"
            R"("updatedAt":null}],"personalOrg":null})");
}

TEST(OrganizationRecords, ReadingErrors) {
  expect_cases<OrganizationsResponse>({
      {R"({"organizations":[{"name":"A","slug":"a","isPersonal":null}]})",
       "error: invalid type: null, expected a boolean at line 1 column 58"},
      {R"({"organizations":[{"name":"A","slug":"a"}]})",
       "error: missing field `isPersonal` at line 1 column 41"},
      {R"({"organizations":[{"name":"A","slug":"a","isPersonal":false,"memberCount":3.0}]})",
       "error: invalid type: floating point `3.0`, expected i64 at line 1 column 77"},
      {R"([{"name":"A","slug":"a","isPersonal":true}])",
       "error: invalid type: map, expected a sequence at line 1 column 1"},
  });
  EXPECT_EQ(round_trip<Organization>(R"(["A","a"])"),
            "error: invalid length 2, expected struct Organization with 9 elements at line 1 "
            "column 9");
}

TEST(StorageAndLibraryRecords, ReadAndWrittenBack) {
  expect_cases<StorageResponse>({
      {R"({"storage":[{"id":"s","type":"anything","name":"S"}]})",
       R"({"storage":[{"id":"s","type":"anything","name":"S","endpointUrl":null,"bucket":null,)"
       R"("region":null,"pathPrefix":null,"publicUrlBase":null,"providerUsername":null,)"
       R"("createdAt":null,"updatedAt":null}]})"},
      {R"({"storage":[{"id":"s","name":"S"}]})", "error: missing field `type` at line 1 column 33"},
  });
  EXPECT_EQ(
      round_trip<Storage>(R"(["s","S3","S"])"),
      "error: invalid length 3, expected struct Storage with 11 elements at line 1 column 14");
  // An organization entry keeps `assignedFrom`; a user entry skips it.
  EXPECT_EQ(round_trip<OrgLibraryResponse>(
                R"({"licenses":[{"path":"a/b","packageTitle":"B","assignedFrom":"team"}]})"),
            R"({"licenses":[{"path":"a/b","packageTitle":"B","creatorName":null,)"
            R"("licenseType":null,"purchasedAt":null,"isCreatorOwned":null,"thumbnailUrl":null,)"
            R"("assignedFrom":"team"}]})");
  auto items = read_json<UserLibraryResponse>(
      R"({"licenses":[{"path":"a/b","packageTitle":"B","assignedFrom":"team","isCreatorOwned":null}]})");
  ASSERT_TRUE(items);
  EXPECT_EQ(to_value(items->licenses).dump(),
            R"([{"creatorName":null,"isCreatorOwned":null,"licenseType":null,)"
            R"("packageTitle":"B","path":"a/b","purchasedAt":null,"thumbnailUrl":null}])");
}

TEST(CreatorRecords, PagesAndVersions) {
  expect_cases<creator::CreatorPackagesResponse>({
      {R"({"packages":[]})",
       R"({"packages":[],"total":null,"page":null,"limit":null,"totalPages":null})"},
      {R"({"packages":[{"path":"a/b","title":"T","status":"draft","description":"old"}],)"
       R"("totalPages":3})",
       R"({"packages":[{"path":"a/b","title":"T","status":"draft","shortDescription":null,)"
       R"("richDescription":null,"createdAt":null,"updatedAt":null,"thumbnailUrl":null}],)"
       R"("total":null,"page":null,"limit":null,"totalPages":3})"},
      {R"({"packages":[],"total":9223372036854775808})",
       "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 42"},
      {R"({"packages":[],"totalPages":2.5})",
       "error: invalid type: floating point `2.5`, expected i64 at line 1 column 31"},
      {"[[]]", "error: invalid length 1, expected struct CreatorPackagesResponse with 5 elements "
               "at line 1 column 4"},
  });
  EXPECT_EQ(round_trip<creator::CreatorPackage>(R"(["a/b","T","draft"])"),
            "error: invalid length 3, expected struct CreatorPackage with 8 elements at line 1 "
            "column 19");
  expect_cases<creator::CreatorVersionsResponse>({
      {R"({"versions":[{"id":"v","versionNumber":"1.0.0","isActive":true,"createdAt":"t"}]})",
       R"({"versions":[{"id":"v","versionNumber":"1.0.0","isActive":true,"changelog":null,)"
       R"("houdiniMinVersion":null,"houdiniMaxVersion":null,"createdAt":"t"}]})"},
  });
  expect_cases<creator::CreatorVersion>({
      {R"({"id":"v","versionNumber":"1.0.0","isActive":null,"createdAt":"t"})",
       "error: invalid type: null, expected a boolean at line 1 column 49"},
      {R"({"id":"v","versionNumber":"1.0.0","createdAt":"t"})",
       "error: missing field `isActive` at line 1 column 50"},
      {R"({"id":"v","versionNumber":"1.0.0","isActive":true})",
       "error: missing field `createdAt` at line 1 column 50"},
      {R"({"id":5,"versionNumber":"1.0.0","isActive":true,"createdAt":"t"})",
       "error: invalid type: integer `5`, expected a string at line 1 column 7"},
  });
}

TEST(SignInRecords, CredentialsAndTokenAnswers) {
  // The array form, the user in its array form too; a negative expiry is kept.
  EXPECT_EQ(round_trip<Credentials>(R"(["a","r",-5,"Bearer",["u","e",null,null]])"),
            R"({"accessToken":"a","refreshToken":"r","expiresAt":-5,"tokenType":"Bearer",)"
            R"("user":{"id":"u","email":"e","username":null,"avatarUrl":null}})");
  expect_cases<Credentials>({
      {R"(["a","r",1,"Bearer"])",
       "error: invalid length 4, expected struct Credentials with 5 elements at line 1 column 20"},
      {R"({"accessToken":"a","refreshToken":"r","expiresAt":9223372036854775808,)"
       R"("tokenType":"t","user":{"id":"u","email":"e"}})",
       "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 69"},
  });
  EXPECT_EQ(round_trip<CredentialsUser>(R"(["u","e",null])"),
            "error: invalid length 3, expected struct CredentialsUser with 4 elements at line 1 "
            "column 14");
  EXPECT_EQ(
      round_trip<TokenUser>(R"(["u","e",null])"),
      "error: invalid length 3, expected struct TokenUser with 4 elements at line 1 column 14");
  EXPECT_EQ(round_trip<TokenResponse>(R"(["a","r",1,"t"])"),
            "error: invalid length 4, expected struct TokenResponse with 5 elements at line 1 "
            "column 15");
  // The remote-control view: no tokens, keys sorted.
  const Credentials stored{"secret-a", "secret-r", 1700000000, "Bearer",
                           CredentialsUser{"u", "e", std::nullopt, "https://a"}};
  EXPECT_EQ(credentials_without_tokens(stored).dump(),
            R"({"expiresAt":1700000000,"tokenType":"Bearer","user":{"avatarUrl":"https://a",)"
            R"("email":"e","id":"u","username":null}})");
  // The user's avatar under a snake_case key is an unknown key.
  auto token = read_json<TokenResponse>(
      R"({"access_token":"a","refresh_token":"r","expires_in":1,"token_type":"t",)"
      R"("user":{"id":"u","email":"e","avatar_url":"x"}})");
  ASSERT_TRUE(token) << token.error().message();
  EXPECT_FALSE(token->user.avatar_url);
}

TEST(PersonalProjectRecords, PullPages) {
  auto page = read_json<ApiProjectListResponse>(
      R"({"projects":[{"id":"p","name":"P","platform":"Linux","sortOrder":3,)"
      R"("disabledPackageIds":["x"],"envVarMethods":{"A":"prepend","B":{"append":null}},)"
      R"("userId":"u"}],"total":null,"totalPages":2})");
  ASSERT_TRUE(page) << page.error().message();
  ASSERT_EQ(page->projects.size(), 1u);
  const ApiProject& project = page->projects[0];
  EXPECT_EQ(project.platform, Platform::Linux);
  EXPECT_EQ(project.env_var_methods->at("B"), EnvVarMethod::Append);
  EXPECT_EQ(project.user_id, "u");
  EXPECT_FALSE(page->total);
  EXPECT_EQ(page->total_pages, 2);

  const auto error = [](std::string_view text) {
    auto read = read_json<ApiProjectListResponse>(text);
    return read ? std::string("ok") : read.error().message();
  };
  EXPECT_EQ(error(R"({"projects":[],"totalPages":2.5})"),
            "invalid type: floating point `2.5`, expected i64 at line 1 column 31");
  EXPECT_EQ(error(R"({"total":1})"), "missing field `projects` at line 1 column 11");
  EXPECT_EQ(error(R"({"projects":[{"id":"p","name":"P"},{"id":"q"}]})"),
            "missing field `name` at line 1 column 45");
  EXPECT_EQ(error(R"({"projects":[{"id":"p","name":"P","platform":"win64"}]})").substr(0, 61),
            "Invalid platform 'win64' (expected macos | windows | linux) a");
  EXPECT_EQ(error(R"({"projects":[{}]})"), "missing field `id` at line 1 column 15");
  EXPECT_EQ(error(R"({"projects":[["p","P"]]})"),
            "invalid length 2, expected struct ApiProject with 17 elements at line 1 column 22");
}

TEST(PersonalProjectRecords, ThePushLeavesOutWhatHasNoValue) {
  ApiProjectSyncRequest push;
  ApiProjectSyncItem only_name;
  only_name.name = "Only a name";
  push.projects.push_back(only_name);
  ApiProjectSyncItem full;
  full.name = "Shot";
  full.platform = Platform::Windows;
  full.env_var_methods = EnvVarMethods{{"PATH", EnvVarMethod::Prepend}};
  full.package_ids = std::vector<std::string>{};
  full.include_default_package = false;
  push.projects.push_back(full);
  EXPECT_EQ(write_compact(push),
            R"({"projects":[{"name":"Only a name"},{"name":"Shot","platform":"windows",)"
            R"("envVarMethods":{"PATH":"prepend"},"packageIds":[],)"
            R"("includeDefaultPackage":false}],"replaceAll":false})");
  EXPECT_EQ(round_trip<ApiProjectSyncResponse>(R"({"projects":[],"count":0})").substr(0, 14),
            R"({"projects":[])");
}

TEST(PresignRecords, HeadersDefaultToNoneButNullIsRefused) {
  const auto read = [](std::string_view text) {
    auto presign = read_json<PresignResponse>(text);
    if (!presign)
      return "error: " + presign.error().message();
    std::string out = presign->upload.url + " " + presign->public_url;
    for (const auto& [name, value] : presign->upload.required_headers)
      out += " " + name + "=" + value;
    return out;
  };
  EXPECT_EQ(read(R"({"upload":{"url":"https://u"},"publicUrl":"https://p"})"),
            "https://u https://p");
  EXPECT_EQ(read(R"({"upload":["https://u"],"publicUrl":"https://p"})"), "https://u https://p");
  EXPECT_EQ(read(R"({"upload":{"url":"https://u","requiredHeaders":{"x-amz-acl":"private"}},)"
                 R"("publicUrl":"https://p"})"),
            "https://u https://p x-amz-acl=private");
  EXPECT_EQ(read(R"({"upload":{"url":"https://u","requiredHeaders":null},"publicUrl":"p"})"),
            "error: invalid type: null, expected a map at line 1 column 51");
  EXPECT_EQ(read(R"({"upload":{"requiredHeaders":{}},"publicUrl":"p"})"),
            "error: missing field `url` at line 1 column 32");
  EXPECT_EQ(read(R"({"upload":{"url":"u"}})"),
            "error: missing field `publicUrl` at line 1 column 22");
  EXPECT_EQ(read(R"([{"url":"u"}])"),
            "error: invalid length 1, expected struct PresignResponse with 2 elements at line 1 "
            "column 13");
}

TEST(HookRecords, VariableValuesArePlainOrExplicit) {
  const auto read = [](std::string_view text) {
    auto output = read_json<packages::SetupHookOutput>(text);
    if (!output)
      return "error: " + output.error().message();
    std::string out;
    for (const auto& [name, value] : output->env_vars) {
      if (const auto* plain = std::get_if<std::string>(&value))
        out += name + "=" + *plain + ";";
      else
        out += name + "=" + std::get<packages::WireEnvExplicit>(value).value + "(" +
               std::get<packages::WireEnvExplicit>(value).method.value_or("none") + ");";
    }
    return out;
  };
  EXPECT_EQ(read(R"({"envVars":{"A":"x","B":{"value":"y","method":"prepend","z":1}}})"),
            "A=x;B=y(prepend);");
  EXPECT_EQ(read(R"({"env_vars":{"A":{"value":"x","method":null}}})"), "A=x(none);");
  EXPECT_EQ(read(R"({"envVars":{"A":"x","A":"y"}})"), "A=y;");
  EXPECT_EQ(read(R"({"other":1})"), "");
  EXPECT_EQ(read(R"([{"A":"x"}])"), "A=x;");
  EXPECT_EQ(read(R"({"envVars":{"A":{"method":"set"}}})"),
            "error: data did not match any variant of untagged enum WireEnvValue at line 1 "
            "column 33");
  EXPECT_EQ(read(R"({"env_vars":{"A":["x"]}})"),
            "error: data did not match any variant of untagged enum WireEnvValue at line 1 "
            "column 23");
  EXPECT_EQ(read(R"({"envVars":{"A":5}})"),
            "error: data did not match any variant of untagged enum WireEnvValue at line 1 "
            "column 18");
  EXPECT_EQ(read(R"({"envVars":{"A":{"value":"x","method":5}}})"),
            "error: data did not match any variant of untagged enum WireEnvValue at line 1 "
            "column 41");
  EXPECT_EQ(read(R"({"envVars":{}} x)"), "error: trailing characters at line 1 column 16");
}

} // namespace
} // namespace desktop
