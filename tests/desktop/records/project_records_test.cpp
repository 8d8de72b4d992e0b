// The JSON forms of the project records: the personal project and its requests, the team
// project and its list bodies, the cached team project, drafts and package links.
#include <gmock/gmock.h>

#include "base/codec/json.hpp"
#include "base/codec/type_describe.hpp"
#include "base/codec/value.hpp"
#include "desktop/records/package_links.hpp"
#include "desktop/records/project.hpp"
#include "desktop/records/sync.hpp"
#include "desktop/records/team_draft.hpp"
#include "desktop/records/team_project.hpp"

namespace desktop {
namespace {

using base::codec::read_json;
using base::codec::read_value;
using base::codec::to_value;
using base::codec::write_compact;
using base::codec::write_pretty;

template <class T> std::string text_error(std::string_view text) {
  auto r = read_json<T>(text);
  return r ? std::string("ok") : r.error().message();
}

template <class T> std::string value_error(std::string_view text) {
  auto r = read_value<T>(nlohmann::json::parse(text));
  return r ? std::string("ok") : r.error().message();
}

Project bare_project() {
  Project p;
  p.id = "p1";
  p.name = "Shot";
  p.houdini_version = "20.5";
  p.last_used = p.created_at = p.updated_at = *base::time::parse_rfc3339("2025-03-01T12:00:00Z");
  return p;
}

TEST(ProjectJson, EveryKeyIsWrittenInOrder) {
  EXPECT_EQ(
      write_compact(bare_project()),
      R"({"id":"p1","remoteId":null,"name":"Shot","description":null,"houdiniVersion":"20.5",)"
      R"("platform":null,"houdiniPath":null,"scenePath":null,"hipPath":null,"envVars":{},)"
      R"("envVarMethods":{},"packageIds":[],"disabledPackageIds":[],"disabledEnvVars":[],)"
      R"("bannerUrl":null,"splashUrl":null,"organizationSlug":null,)"
      R"("includeDefaultPackage":true,"syncStatus":"local","sortOrder":null,)"
      R"("lastUsed":"2025-03-01T12:00:00Z","createdAt":"2025-03-01T12:00:00Z",)"
      R"("updatedAt":"2025-03-01T12:00:00Z"})");
}

TEST(ProjectJson, TimeStampsOrderAndValueForm) {
  Project p = bare_project();
  p.sort_order = -1;
  p.platform = Platform::Macos;
  p.sync_status = SyncStatus::Modified;
  p.env_var_methods = {{"A", EnvVarMethod::Prepend}};
  auto noon = *base::time::parse_rfc3339("2025-03-01T12:00:00Z");
  struct Case {
    std::chrono::nanoseconds after;
    std::string text;
  };
  for (const auto& c : {Case{std::chrono::milliseconds(250), "2025-03-01T12:00:00.250Z"},
                        Case{std::chrono::microseconds(1), "2025-03-01T12:00:00.000001Z"},
                        Case{std::chrono::nanoseconds(1), "2025-03-01T12:00:00.000000001Z"}}) {
    p.updated_at = noon + c.after;
    EXPECT_THAT(write_compact(p), ::testing::HasSubstr("\"updatedAt\":\"" + c.text + "\"}"));
  }
  std::string compact = write_compact(p);
  EXPECT_THAT(compact, ::testing::HasSubstr(R"("platform":"macos")"));
  EXPECT_THAT(compact, ::testing::HasSubstr(R"("syncStatus":"modified","sortOrder":-1,)"));
  std::string from_value = to_value(p).dump();
  EXPECT_TRUE(from_value.starts_with(R"({"bannerUrl":null,"createdAt":)")) << from_value;
  EXPECT_LT(from_value.find("envVarMethods"), from_value.find("\"envVars\""));
}

TEST(ProjectJson, TimeStampsAreDescribedAsStrings) {
  base::codec::TypeCollection types;
  const auto* named = types.find(base::codec::type_of<Project>(types).id);
  ASSERT_NE(named, nullptr);
  const auto& fields = named->body.fields;
  ASSERT_EQ(fields.size(), 23u);
  for (std::size_t i = 20; i < 23; ++i) {
    ASSERT_EQ(fields[i].type.size(), 1u) << fields[i].name;
    EXPECT_EQ(fields[i].type[0].kind, base::codec::TypeExpr::Kind::Primitive) << fields[i].name;
    EXPECT_EQ(fields[i].type[0].primitive, base::codec::Primitive::String) << fields[i].name;
    EXPECT_FALSE(fields[i].optional) << fields[i].name;
  }
}

TEST(ProjectJson, PrettyFileForm) {
  std::string pretty = write_pretty(bare_project());
  EXPECT_TRUE(pretty.starts_with("{\n  \"id\": \"p1\",\n")) << pretty;
  EXPECT_THAT(pretty, ::testing::HasSubstr("\n  \"envVars\": {},\n"));
  EXPECT_THAT(pretty, ::testing::HasSubstr("\n  \"packageIds\": [],\n"));
  EXPECT_TRUE(pretty.ends_with("\"\n}"));
}

TEST(ProjectRequestsJson, ThreeStatesAndRequiredKeys) {
  auto clear = read_value<UpdateProjectRequest>(nlohmann::json::parse(
      R"({"id":"p","description":null,"name":null,"bannerUrl":"https://b","platform":"MacOS"})"));
  ASSERT_TRUE(clear) << clear.error().message();
  ASSERT_TRUE(clear->description.has_value()); // present and null: clear
  EXPECT_FALSE(clear->description->has_value());
  EXPECT_EQ(clear->houdini_path, std::nullopt);
  EXPECT_EQ(clear->name, std::nullopt);
  EXPECT_EQ(clear->banner_url, std::optional<std::optional<std::string>>("https://b"));
  EXPECT_EQ(clear->platform, Platform::Macos);

  EXPECT_EQ(value_error<UpdateProjectRequest>(R"({"name":"x"})"), "missing field `id`");
  EXPECT_EQ(value_error<CreateProjectRequest>(R"({"name":"x"})"), "missing field `houdiniVersion`");
  EXPECT_EQ(value_error<CreateProjectRequest>(R"({})"), "missing field `name`");
  EXPECT_EQ(value_error<CreateProjectRequest>(R"({"name":null,"houdiniVersion":"1"})"),
            "invalid type: null, expected a string");
  EXPECT_EQ(
      value_error<CreateProjectRequest>(R"({"name":"a","houdiniVersion":"1","packageIds":[1]})"),
      "invalid type: integer `1`, expected a string");
  EXPECT_EQ(
      value_error<CreateProjectRequest>(R"({"name":"a","houdiniVersion":"1","platform":"beos"})"),
      "Invalid platform 'beos' (expected macos | windows | linux)");
  nlohmann::json array = nlohmann::json::array({"n", nullptr, "20.5"});
  for (int i = 0; i < 12; ++i)
    array.push_back(nullptr);
  EXPECT_EQ(read_value<CreateProjectRequest>(array).error().message(),
            "invalid length 15, expected struct CreateProjectRequest with 16 elements");
  array.push_back(nullptr);
  EXPECT_TRUE(read_value<CreateProjectRequest>(array));
  array.push_back(nullptr);
  EXPECT_EQ(read_value<CreateProjectRequest>(array).error().message(),
            "invalid length 17, expected fewer elements in array");

  // Missing three-state positions at the end mean no change; position 16 has no default.
  nlohmann::json update = nlohmann::json::array({"p"});
  for (int i = 1; i < 13; ++i)
    update.push_back(nullptr);
  EXPECT_EQ(read_value<UpdateProjectRequest>(update).error().message(),
            "invalid length 16, expected struct UpdateProjectRequest with 17 elements");
}

TEST(TeamProjectJson, DefaultsAndWriteBack) {
  auto p = read_json<TeamProject>(R"({"id":"t","name":"T","teamId":"skip me"})");
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->version, 0);
  EXPECT_TRUE(p->disabled_package_ids.empty());
  EXPECT_EQ(write_compact(*p),
            R"({"id":"t","name":"T","description":null,"teamName":null,"teamSlug":null,)"
            R"("organizationSlug":null,"organizationName":null,"houdiniVersion":null,)"
            R"("platform":null,"houdiniPath":null,"scenePath":null,"hipPath":null,)"
            R"("envVars":null,"envVarMethods":null,"packageIds":null,"disabledPackageIds":[],)"
            R"("disabledEnvVars":[],"bannerUrl":null,"splashUrl":null,)"
            R"("includeDefaultPackage":null,"version":0,"sortOrder":null,"createdAt":null,)"
            R"("updatedAt":null})");
}

TEST(TeamProjectJson, ReadingErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"name":"T"})", "missing field `id` at line 1 column 12"},
      {R"({})", "missing field `id` at line 1 column 2"},
      {R"({"id":"t"})", "missing field `name` at line 1 column 10"},
      {R"({"id":"t","name":"T","disabledPackageIds":null})",
       "invalid type: null, expected a sequence at line 1 column 46"},
      {R"({"id":"t","name":"T","version":null})",
       "invalid type: null, expected i32 at line 1 column 35"},
      {R"({"id":"t","name":"T","version":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 41"},
      {R"({"id":"t","name":"T","version":1.5})",
       "invalid type: floating point `1.5`, expected i32 at line 1 column 34"},
      {R"({"id":"t","name":"T","platform":"win64"})",
       "Invalid platform 'win64' (expected macos | windows | linux) at line 1 column 40"},
      {R"({"id":"t","name":"T","envVarMethods":{"A":"Prepend"}})",
       "unknown variant `Prepend`, expected one of `set`, `prepend`, `append` at line 1 column "
       "51"},
      {R"({"id":"t","id":"u","name":"T"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":"t","name":"T"} x)", "trailing characters at line 1 column 23"},
      {"5", "invalid type: integer `5`, expected struct TeamProject at line 1 column 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_error<TeamProject>(c.text), c.message) << c.text;

  auto ok = read_json<TeamProject>(
      R"({"id":"t","name":"T","platform":"Windows","version":-1,"sortOrder":null,)"
      R"("envVarMethods":{"A":"prepend","B":{"append":null}}})");
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->platform, Platform::Windows);
  EXPECT_EQ(ok->version, -1);
  EXPECT_EQ(ok->sort_order, std::nullopt);
  EXPECT_THAT(write_compact(*ok),
              ::testing::HasSubstr(R"("envVarMethods":{"A":"prepend","B":"append"})"));
}

TEST(TeamProjectJson, ListBodies) {
  EXPECT_EQ(text_error<TeamProjectsResponse>(R"({"projects":[{"id":"a"}]})"),
            "missing field `name` at line 1 column 23");
  EXPECT_EQ(text_error<TeamProjectsResponse>(R"({"projects":null})"),
            "invalid type: null, expected a sequence at line 1 column 16");
  EXPECT_EQ(text_error<ProjectVersionsResponse>(R"({"versions":[{"id":"a","version":1}]})"),
            "missing field `updatedAt` at line 1 column 35");
  auto versions = read_json<ProjectVersionsResponse>(
      R"({"versions":[{"id":"a","version":3,"updatedAt":"x"}]})");
  ASSERT_TRUE(versions);
  EXPECT_EQ(versions->versions.at(0).version, 3);
  // 15 values: positions 15 and 16 are defaulted, so the first missing one is 17.
  std::string short_array = "[\"t\",\"T\"";
  for (int i = 0; i < 13; ++i)
    short_array += ",null";
  short_array += "]";
  EXPECT_EQ(text_error<TeamProject>(short_array),
            "invalid length 17, expected struct TeamProject with 24 elements at line 1 column 74");
  // `version` (20) and `sortOrder` (21) are defaulted too: 20 or 21 values fail at 22.
  for (int count : {20, 21}) {
    std::string values = "[\"t\",\"T\"";
    for (int i = 2; i < count; ++i)
      values += i == 15 || i == 16 ? ",[]" : i == 20 ? ",7" : ",null";
    values += "]";
    auto read = read_json<TeamProject>(values);
    ASSERT_FALSE(read) << count;
    EXPECT_THAT(
        read.error().message(),
        ::testing::StartsWith("invalid length 22, expected struct TeamProject with 24 elements"))
        << count;
  }
}

TEST(SharedProjectCacheJson, EveryKeyWithNulls) {
  SharedProjectCache c;
  c.id = "t";
  c.organization_slug = "org";
  c.name = "T";
  c.version = 2;
  c.updated_at = "u";
  c.cached_at = "c";
  EXPECT_EQ(write_compact(c),
            R"({"id":"t","organizationSlug":"org","teamName":null,"teamSlug":null,"name":"T",)"
            R"("description":null,"houdiniVersion":null,"platform":null,"houdiniPath":null,)"
            R"("scenePath":null,"hipPath":null,"envVars":{},"envVarMethods":{},"packageIds":[],)"
            R"("disabledPackageIds":[],"disabledEnvVars":[],"bannerUrl":null,"splashUrl":null,)"
            R"("version":2,"packagesSynced":false,"packagesSyncError":null,"updatedAt":"u",)"
            R"("cachedAt":"c","includeDefaultPackage":true,"sortOrder":null})");
}

TEST(TeamDraftJson, DraftUpdateRequestAndOverlay) {
  TeamProjectDraft draft{"t", "org", "fx", nlohmann::json::parse(R"({"z":1,"a":[true]})"),
                         "2025-01-01T00:00:00+00:00"};
  EXPECT_EQ(write_compact(draft),
            R"({"projectId":"t","orgSlug":"org","teamSlug":"fx","data":{"a":[true],"z":1},)"
            R"("updatedAt":"2025-01-01T00:00:00+00:00"})");

  auto request = read_value<UpdateTeamProjectRequest>(
      nlohmann::json::parse(R"({"description":null,"name":"N","includeDefaultPackage":false})"));
  ASSERT_TRUE(request);
  EXPECT_EQ(write_compact(*request), R"({"name":"N","includeDefaultPackage":false})");
  EXPECT_EQ(write_compact(UpdateTeamProjectRequest{}), "{}");
  EXPECT_EQ(value_error<UpdateTeamProjectRequest>("[]"),
            "invalid length 0, expected struct UpdateTeamProjectRequest with 15 elements");
  EXPECT_EQ(value_error<UpdateTeamProjectRequest>("\"x\""),
            "invalid type: string \"x\", expected struct UpdateTeamProjectRequest");

  auto overlay = read_value<TeamProjectDraftOverlay>(nlohmann::json::parse(
      R"({"platform":"linux","hipPath":"/x","bannerUrl":"","packageIds":[]})"));
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->banner_url, "");
  EXPECT_EQ(overlay->package_ids, std::vector<std::string>{});
  EXPECT_EQ(overlay->name, std::nullopt);
  EXPECT_EQ(value_error<TeamProjectDraftOverlay>(R"({"name":5,"description":"d"})"),
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(value_error<TeamProjectDraftOverlay>("42"),
            "invalid type: integer `42`, expected struct TeamProjectDraftOverlay");
  EXPECT_EQ(value_error<TeamProjectDraftOverlay>(
                "[null,null,null,null,null,null,null,null,null,null,null,null]"),
            "invalid length 12, expected fewer elements in array");
}

TEST(PackageLinkJson, Links) {
  EXPECT_EQ(write_compact(DevPackage{"a/b", "p", "/x", "t"}),
            R"({"name":"a/b","targetId":"p","path":"/x","createdAt":"t"})");
  EXPECT_EQ(write_compact(LocalPackage{"local/c", "p", "/y", "t"}),
            R"({"name":"local/c","targetId":"p","path":"/y","createdAt":"t"})");
}

} // namespace
} // namespace desktop
