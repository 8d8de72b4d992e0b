#include "desktop/api/json_response.hpp"

#include "base/http/url_encode.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "desktop/api/cloud_reads.hpp"
#include "desktop/records/user.hpp"
#include "platform/host.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace desktop::api {
namespace {

using fakes::FakeCloud;
using fakes::ScriptedAnswer;

class JsonResponseTest : public testing::CloudTest {
protected:
  void SetUp() override { sign_in(); }

  template <class T> std::string read(const std::string& path, ScriptedAnswer answer) {
    cloud.answer(path, std::move(answer));
    auto record = api_get<T>(client, path);
    if (!record)
      return "error: " + record.error().message;
    return base::codec::write_compact(*record);
  }
};

TEST_F(JsonResponseTest, RecordsAreReadWholeOrNotAtAll) {
  const std::string path = "/v1/organizations/acme/teams/my-projects/versions";
  struct Case {
    std::string body;
    std::string result;
  } cases[] = {
      {R"({"versions":[],"more":1})", R"({"versions":[]})"},
      {"{\"versions\":[]}\n", R"({"versions":[]})"},
      {"\xEF\xBB\xBF{\"versions\":[]}", R"({"versions":[]})"},
      {R"({"versions":[{"id":"p","version":-2147483648,"updatedAt":"t"}]})",
       R"({"versions":[{"id":"p","version":-2147483648,"updatedAt":"t"}]})"},
      {"{}", "error: Failed to parse response: missing field `versions` at line 1 column 2"},
      {R"({"versions":null})",
       "error: Failed to parse response: invalid type: null, expected a sequence at line 1 "
       "column 16"},
      {R"({"versions":[],"versions":[]})",
       "error: Failed to parse response: duplicate field `versions` at line 1 column 25"},
      {R"({"versions":[{"id":"p","version":2147483648,"updatedAt":"t"}]})",
       "error: Failed to parse response: invalid value: integer `2147483648`, expected i32 at "
       "line 1 column 43"},
      {R"({"versions":[]} {})",
       "error: Failed to parse response: trailing characters at line 1 column 17"},
      {"", "error: Failed to parse response: EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    EXPECT_EQ(read<ProjectVersionsResponse>(path, FakeCloud::json(200, c.body)), c.result);
  }
}

TEST_F(JsonResponseTest, NestingOf128LevelsFails) {
  const auto nested = [](int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  EXPECT_EQ(read<nlohmann::json>("/v1/a", FakeCloud::json(200, nested(127))), nested(127));
  EXPECT_EQ(read<nlohmann::json>("/v1/a", FakeCloud::json(200, nested(128))),
            "error: Failed to parse response: recursion limit exceeded at line 1 column 128");
  // Also inside a value the record skips.
  EXPECT_EQ(read<ProjectVersionsResponse>(
                "/v1/a", FakeCloud::json(200, R"({"x":)" + nested(127) + R"(,"versions":[]})")),
            "error: Failed to parse response: recursion limit exceeded at line 1 column 132");
}

TEST_F(JsonResponseTest, AFailedParseLogsTheLengthNotTheBody) {
  const std::string page = "<html><body>secret maintenance page</body></html>";
  EXPECT_EQ(read<FullUserProfile>("/v1/user/profile", ScriptedAnswer{200, page, "text/html"}),
            "error: Failed to parse response: expected value at line 1 column 1");
  const auto warnings = api_warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "GET /v1/user/profile response parse failed (" +
                             std::to_string(page.size()) +
                             " bytes): expected value at line 1 column 1");
}

TEST_F(JsonResponseTest, TheBodysCharsetIsHonoured) {
  EXPECT_EQ(read<FullUserProfile>("/v1/user/profile",
                                  ScriptedAnswer{200, "{\"id\":\"1\",\"email\":\"caf\xE9\"}",
                                                 "application/json; charset=ISO-8859-1"}),
            R"({"id":"1","email":"café","username":null,"name":null,"avatarUrl":null,"bio":null,)"
            R"("portfolioUrl":null,"isCreator":null,"creatorId":null,"createdAt":null,)"
            R"("updatedAt":null})");
}

TEST_F(JsonResponseTest, NoContentIsASuccessOnlyWhereNothingIsRequired) {
  const ScriptedAnswer no_content{204, ""};
  EXPECT_EQ(read<nlohmann::json>("/v1/a", no_content), "null");
  EXPECT_EQ(read<std::optional<FullUserProfile>>("/v1/b", no_content), "null");
  EXPECT_EQ(read<FullUserProfile>("/v1/c", no_content),
            "error: Failed to parse response: EOF while parsing a value at line 1 column 0");
  // A 200 with an empty body is no such success.
  EXPECT_EQ(read<nlohmann::json>("/v1/d", FakeCloud::json(200, "")),
            "error: Failed to parse response: EOF while parsing a value at line 1 column 0");
}

TEST_F(JsonResponseTest, ABodyCutOffIsNotRequestedAgain) {
  cloud.answer("/v1/user/library", ScriptedAnswer{.status = 200,
                                                  .body = std::string(R"({"licenses":[)") +
                                                          std::string(5000, ' ') + "]}",
                                                  .cut_after = 100});
  auto library = api_get<UserLibraryResponse>(client, "/v1/user/library");
  ASSERT_FALSE(library.has_value());
  EXPECT_EQ(library.error().code, ErrorCode::ApiError);
  EXPECT_TRUE(library.error().message.starts_with("Failed to read response: "))
      << library.error().message;
  EXPECT_EQ(cloud.requests_to("/v1/user/library").size(), 1u);
  ASSERT_EQ(api_warnings().size(), 1u);
  EXPECT_TRUE(api_warnings()[0].starts_with("GET /v1/user/library body read failed: "));
}

TEST_F(JsonResponseTest, DownloadInfoAndBuildCatalogue) {
  const std::string path = "/v1/houdini/download-url";
  EXPECT_EQ(read<SideFxDownloadInfo>(
                path, FakeCloud::json(200, R"({"download_url":"u","filename":"f","hash":"h",)"
                                           R"("size":0})")),
            R"({"download_url":"u","filename":"f","hash":"h","size":0,"pdb_download_url":null})");
  EXPECT_EQ(read<SideFxDownloadInfo>(
                path, FakeCloud::json(200, R"({"download_url":"u","filename":"f","hash":"h",)"
                                           R"("size":-1})")),
            "error: Failed to parse response: invalid value: integer `-1`, expected u64 at line "
            "1 column 55");
  EXPECT_EQ(read<SideFxDownloadInfo>(
                path, FakeCloud::json(200, R"({"download_url":"u","filename":"f","hash":"h",)"
                                           R"("size":1.5})")),
            "error: Failed to parse response: invalid type: floating point `1.5`, expected u64 "
            "at line 1 column 56");
  EXPECT_EQ(read<SideFxBuildsResponse>(
                "/v1/houdini/builds",
                FakeCloud::json(200, R"({"versions":{},"platform":"p","cachedAt":"c"})")),
            R"({"versions":{},"platform":"p","cachedAt":"c"})");
  EXPECT_EQ(read<SideFxBuildsResponse>("/v1/houdini/builds",
                                       FakeCloud::json(200, R"({"versions":{},"platform":"p"})")),
            "error: Failed to parse response: missing field `cachedAt` at line 1 column 30");
}

TEST_F(JsonResponseTest, TheMembersAskForTheirPaths) {
  cloud.answer("/v1/organizations/a%20b%2Fc/teams/my-projects/versions", 200, R"({"versions":[]})");
  ASSERT_TRUE(fetch_project_versions(client, "a b/c").has_value());
  cloud.answer("/v1/organizations/%2E%2E/teams/my-projects", 200, R"({"projects":[]})");
  ASSERT_TRUE(fetch_team_projects(client, org_team_projects_path("..")).has_value());
  cloud.answer(std::string(kUserTeamProjectsPath), 200, R"({"projects":[]})");
  ASSERT_TRUE(fetch_team_projects(client, kUserTeamProjectsPath).has_value());
  cloud.answer("/v1/creator/packages/x/versions", 200, R"({"id":"v1"})");
  // The members go out in the order they were put in, not sorted.
  nlohmann::ordered_json body;
  body["version"] = "1.0.0";
  body["changelog"] = "é";
  body["artifacts"] = nlohmann::ordered_json::array({nlohmann::ordered_json{{"z", 1}, {"a", 2}}});
  auto value = send_authed_json_value(client, "/v1/creator/packages/x/versions", body);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ((*value)["id"], "v1");
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, "/v1/organizations/a%20b%2Fc/teams/my-projects/versions");
  EXPECT_EQ(requests[1].target, "/v1/organizations/%2E%2E/teams/my-projects");
  EXPECT_EQ(requests[3].method, "POST");
  EXPECT_EQ(requests[3].body, R"({"version":"1.0.0","changelog":"é","artifacts":[{"z":1,"a":2}]})");
}

TEST(CloudPathsTest, HoudiniQueries) {
  const std::string platform(platform::host().sidefx_build_platform);
  EXPECT_EQ(sidefx_download_path("houdini", "20.5", "332", std::nullopt),
            "/v1/houdini/download-url?product=houdini&version=20.5&build=332&platform=" +
                base::http::percent_encode_component(platform));
  EXPECT_EQ(sidefx_download_path("houdini-py", "20.5", "332", "personal"),
            sidefx_download_path("houdini-py", "20.5", "332", std::nullopt));
  EXPECT_TRUE(
      sidefx_download_path("h", "1", "2", "Acme & Co").ends_with("&organization=Acme%20%26%20Co"));
  EXPECT_TRUE(sidefx_download_path("h", "1", "2", "").find("organization") == std::string::npos);
  const std::string builds =
      "/v1/houdini/builds?platform=" + base::http::percent_encode_component(platform);
  EXPECT_EQ(sidefx_builds_path(std::nullopt, std::nullopt, std::nullopt), builds);
  EXPECT_EQ(sidefx_builds_path("20.5", true, std::nullopt), builds + "&version=20.5");
  EXPECT_EQ(sidefx_builds_path("20.5", false, "acme"),
            builds + "&version=20.5&only_production=false&organization=acme");
  EXPECT_EQ(sidefx_prepare_builds_path("20.5.332", std::nullopt),
            builds + "&version=20.5&only_production=false");
  EXPECT_EQ(sidefx_prepare_builds_path("20.5", "acme"),
            builds + "&version=20.5&only_production=false&organization=acme");
}

TEST(SignedOutReadTest, NothingIsSentAndNothingLogged) {
  fakes::TempHome home;
  fakes::FakeCloud cloud;
  fakes::CapturingLog log;
  ApiClient client(cloud.origin(), std::make_shared<fakes::RecordingSleeper>());
  auto profile = api_get<FullUserProfile>(client, "/v1/user/profile");
  ASSERT_FALSE(profile.has_value());
  EXPECT_EQ(profile.error().message, "Not authenticated");
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_TRUE(log.records().empty());
}

} // namespace
} // namespace desktop::api
