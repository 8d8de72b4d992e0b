// Command results as compact JSON: declaration order, every nullable key written, the upload
// result's omitted keys, escapes, timestamps and arbitrary JSON values with sorted keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "desktop/bindings/command_decl.hpp"
#include "desktop/creator/creator_packages.hpp"
#include "desktop/packages/package_types.hpp"
#include "desktop/records/launch_types.hpp"
#include "desktop/records/organizations.hpp"
#include "desktop/records/project.hpp"
#include "desktop/records/team_project.hpp"
#include "desktop/records/teams.hpp"

namespace desktop::bindings {
namespace {

TEST(ResultBody, RecordsListsAndUnit) {
  EXPECT_EQ(result_body(LaunchResult{}),
            R"({"success":false,"processId":null,"error":null,"logPath":null,"reportPath":null})");
  EXPECT_EQ(result_body(std::vector<packages::ZelPackage>{}), "[]");
  EXPECT_EQ(result_body(Unit{}), "null");
  EXPECT_EQ(result_body(std::vector<std::string>{"a", "b"}), R"(["a","b"])");
  std::vector<creator::CreatorPackage> packages(2);
  packages[0].path = "a/b";
  packages[1].path = "c/d";
  EXPECT_EQ(result_body(packages),
            R"([{"path":"a/b","title":"","status":"","shortDescription":null,)"
            R"("richDescription":null,"createdAt":null,"updatedAt":null,"thumbnailUrl":null},)"
            R"({"path":"c/d","title":"","status":"","shortDescription":null,)"
            R"("richDescription":null,"createdAt":null,"updatedAt":null,"thumbnailUrl":null}])");
  Team team;
  team.id = "t";
  EXPECT_EQ(result_body(team),
            R"({"id":"t","name":"","slug":"","description":null,"isPrivate":null,)"
            R"("memberCount":null,"role":null,"sampleMembers":null,"createdAt":null,)"
            R"("updatedAt":null})");
}

TEST(ResultBody, TheUploadResultLeavesOutItsAbsentKeys) {
  UploadResult upload{"https://u", "b", "k", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(result_body(upload), R"({"url":"https://u","bucket":"b","key":"k"})");
  upload.sha256 = "ab";
  upload.signature = "sig";
  upload.key_id = "0011";
  EXPECT_EQ(result_body(upload),
            R"({"url":"https://u","bucket":"b","key":"k","sha256":"ab","signature":"sig",)"
            R"("keyId":"0011"})");
}

TEST(ResultBody, StringEscapes) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nnext\ttab\r\b\f", R"("line\nnext\ttab\r\b\f")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"caf\xc3\xa9 \xe2\x80\x94", "\"caf\xc3\xa9 \xe2\x80\x94\""},
      {"</script>/", R"("</script>/")"},
      // Bytes that are not UTF-8 (a Linux path) become U+FFFD instead of failing the result.
      {"bad\xff\xfe.hip", "\"bad\xef\xbf\xbd\xef\xbf\xbd.hip\""},
      {"cut\xe2\x80", "\"cut\xef\xbf\xbd\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(result_body(c.text), c.json) << c.json;
}

TEST(ResultBody, ProjectTimestampsAndMaps) {
  Project project;
  project.id = "p";
  project.env_vars = {{"B", "2"}, {"A", "1"}};
  project.last_used = base::time::TimePoint{} + std::chrono::seconds(1714564800);
  project.created_at = project.last_used + std::chrono::milliseconds(250);
  project.updated_at = project.last_used;
  const std::string body = result_body(project);
  EXPECT_NE(body.find(R"("envVars":{"A":"1","B":"2"})"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("envVarMethods":{})"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("sortOrder":null,"lastUsed":"2024-05-01T12:00:00Z",)"
                      R"("createdAt":"2024-05-01T12:00:00.250Z")"),
            std::string::npos)
      << body;
}

TEST(ResultBody, OptionalKeysOfTheDescriptionAreStillWritten) {
  TeamProject project;
  project.id = "t";
  const std::string body = result_body(project);
  EXPECT_NE(body.find(R"("disabledPackageIds":[],"disabledEnvVars":[])"), std::string::npos);
  EXPECT_NE(body.find(R"("version":0,"sortOrder":null,"createdAt":null,"updatedAt":null})"),
            std::string::npos)
      << body;
}

TEST(ResultBody, AnArbitraryJsonValueHasItsKeysSorted) {
  const auto bridge_answer =
      base::codec::read_json<nlohmann::json>(R"({"b":1,"a":{"d":-0,"c":[]}})");
  ASSERT_TRUE(bridge_answer);
  EXPECT_EQ(result_body(*bridge_answer), R"({"a":{"c":[],"d":-0.0},"b":1})");
}

} // namespace
} // namespace desktop::bindings
