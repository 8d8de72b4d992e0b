// The creator's package and version commands against the fake cloud service: the pages a
// listing asks for, the bodies sent, the answers read and the log lines written.
#include "desktop/creator/packages.hpp"
#include "desktop/creator/versions.hpp"

#include "base/codec/json.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "fakes/command_call.hpp"

#include <gtest/gtest.h>

#include <charconv>

namespace desktop::creator {
namespace {

using fakes::FakeCloud;
using fakes::ScriptedAnswer;
using Level = base::log::Level;

constexpr std::string_view kPackagesTarget = "brackenfold_desktop_lib::commands::creator::packages";
constexpr std::string_view kVersionsTarget = "brackenfold_desktop_lib::commands::creator::versions";

std::string package_json(int n) {
  return R"({"path":"acme/p)" + std::to_string(n) + R"(","title":"P)" + std::to_string(n) +
         R"(","status":"PUBLISHED"})";
}

// A page of `count` packages numbered from `first`, with `extra` JSON members after them.
std::string page_json(int first, int count, const std::string& extra = "") {
  std::string body = R"({"packages":[)";
  for (int i = 0; i < count; ++i)
    body += (i ? "," : "") + package_json(first + i);
  return body + "]" + extra + "}";
}

int page_of(const fakes::LoggedRequest& request) {
  const auto at = request.target.find("page=");
  int page = 0;
  std::from_chars(request.target.data() + at + 5, request.target.data() + request.target.size(),
                  page);
  return page;
}

class CreatorCloudTest : public testing::CloudTest {
protected:
  void SetUp() override { sign_in(); }

  // Answers page n (1-based) with `pages[n - 1]`, or an empty page past them.
  void script_pages(std::vector<std::string> pages) {
    cloud.answer_with("/v1/creator/packages", [pages](const fakes::LoggedRequest& request) {
      const int page = page_of(request);
      return FakeCloud::json(200, page >= 1 && page <= static_cast<int>(pages.size())
                                      ? pages[page - 1]
                                      : page_json(0, 0));
    });
  }
  std::vector<int> pages_asked() const {
    std::vector<int> out;
    for (const auto& request : cloud.requests_to("/v1/creator/packages"))
      out.push_back(page_of(request));
    return out;
  }
  std::vector<std::string> messages(Level level, std::string_view target) const {
    return log.messages(level, target);
  }
};

TEST_F(CreatorCloudTest, ListingFollowsTotalPagesOrFullPages) {
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    std::vector<int> asked;
    std::size_t packages;
  };
  const std::vector<Case> cases{
      {"three pages announced",
       {page_json(0, 2, R"(,"totalPages":3)"), page_json(2, 2, R"(,"totalPages":3)"),
        page_json(4, 1, R"(,"totalPages":3)")},
       {1, 2, 3},
       5},
      {"one page", {page_json(0, 100, R"(,"totalPages":1)")}, {1}, 100},
      {"zero pages",
       {page_json(0, 3, R"(,"totalPages":0,"page":1,"total":3,"limit":100)")},
       {1},
       3},
      {"negative", {page_json(0, 100, R"(,"totalPages":-4)")}, {1}, 100},
      {"a short page does not end an announced listing",
       {page_json(0, 5, R"(,"totalPages":3)"), page_json(5, 5, R"(,"totalPages":3)"),
        page_json(10, 5, R"(,"totalPages":3)")},
       {1, 2, 3},
       15},
      {"full pages without a count",
       {page_json(0, 100), page_json(100, 100), page_json(200, 37)},
       {1, 2, 3},
       237},
      {"a full last page asks once more",
       {page_json(0, 100, R"(,"totalPages":null)")},
       {1, 2},
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cloud.clear_requests();
    script_pages(c.pages);
    auto listed = fetch_creator_packages(client, std::nullopt);
    ASSERT_TRUE(listed) << listed.error().message;
    EXPECT_EQ(pages_asked(), c.asked);
    ASSERT_EQ(listed->size(), c.packages);
    for (std::size_t i = 0; i < listed->size(); ++i)
      EXPECT_EQ((*listed)[i].path, "acme/p" + std::to_string(i)) << "pages in order";
  }
  EXPECT_EQ(cloud.requests().back().target, "/v1/creator/packages?page=2&limit=100");
  EXPECT_TRUE(messages(Level::Info, kPackagesTarget).empty());
}

TEST_F(CreatorCloudTest, ListingAnOrganizationEncodesItsSlug) {
  script_pages({page_json(0, 1)});
  ASSERT_TRUE(fetch_creator_packages(client, "my org/ä"));
  ASSERT_TRUE(fetch_creator_packages(client, ""));
  const auto requests = cloud.requests();
  EXPECT_EQ(requests.at(0).target,
            "/v1/creator/packages?organization=my%20org%2F%C3%A4&page=1&limit=100");
  EXPECT_EQ(requests.at(1).target, "/v1/creator/packages?organization=&page=1&limit=100");
  EXPECT_EQ(requests.at(0).header("authorization"), "Bearer a1");
}

TEST_F(CreatorCloudTest, AFailingPageFailsTheWholeListing) {
  cloud.answer_with("/v1/creator/packages", [](const fakes::LoggedRequest& request) {
    if (page_of(request) == 2)
      return FakeCloud::json(403, "not a creator");
    return FakeCloud::json(200, page_json(0, 1, R"(,"totalPages":3)"));
  });
  auto listed = fetch_creator_packages(client, std::nullopt);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message, "not a creator");
  EXPECT_EQ(listed.error().status, 403);
  EXPECT_EQ(pages_asked(), (std::vector<int>{1, 2}));

  script_pages({R"({"page":1})"});
  listed = fetch_creator_packages(client, std::nullopt);
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().message.starts_with("Failed to parse response: missing field "
                                                 "`packages`"))
      << listed.error().message;
  script_pages({R"({"packages":[],"totalPages":1.5})"});
  EXPECT_FALSE(fetch_creator_packages(client, std::nullopt)) << "a fraction is not a page count";
}

TEST_F(CreatorCloudTest, AListingThatNeverEndsStopsAtTheCap) {
  EXPECT_EQ(kMaxListingPages, 1000);
  cloud.answer_with("/v1/creator/packages", [](const fakes::LoggedRequest&) {
    return FakeCloud::json(200, R"({"packages":[],"totalPages":9223372036854775807})");
  });
  auto listed = fetch_creator_packages(client, std::nullopt, 25);
  ASSERT_TRUE(listed);
  EXPECT_EQ(cloud.requests().size(), 25u);
  EXPECT_EQ(messages(Level::Warn, kPackagesTarget),
            std::vector<std::string>{"Stopped listing creator packages after 25 pages"});
}

TEST_F(CreatorCloudTest, CreatesAPackageFromTheGivenKeysOnly) {
  cloud.answer("/v1/creator/packages", 200,
               R"({"path":"ada/rig-tools","title":"Rig Tools","status":"DRAFT","extra":1})");
  CreatePackageRequest request{"Rig Tools", std::nullopt, std::nullopt, std::nullopt};
  auto created = create_package(client, request);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ(base::codec::write_compact(*created),
            R"({"path":"ada/rig-tools","title":"Rig Tools","status":"DRAFT",)"
            R"("shortDescription":null,"richDescription":null,"createdAt":null,)"
            R"("updatedAt":null,"thumbnailUrl":null})");
  EXPECT_EQ(cloud.requests().back().body, R"({"title":"Rig Tools"})");
  EXPECT_EQ(cloud.requests().back().method, "POST");

  request = {"T", "short", "<p>rich</p>", "my org"};
  ASSERT_TRUE(create_package(client, request));
  EXPECT_EQ(cloud.requests().back().body,
            R"({"title":"T","shortDescription":"short","richDescription":"<p>rich</p>",)"
            R"("organization":"my org"})");
  EXPECT_EQ(messages(Level::Info, kPackagesTarget),
            (std::vector<std::string>{
                "Creating package: title=Rig Tools, organization=None, short_len=0, rich_len=0",
                "Created package: Rig Tools (ada/rig-tools)",
                "Creating package: title=T, organization=\"my org\", short_len=5, rich_len=11",
                "Created package: Rig Tools (ada/rig-tools)"}));

  cloud.answer("/v1/creator/packages", 201, "");
  auto empty = create_package(client, {"Empty", std::nullopt, std::nullopt, std::nullopt});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().code, ErrorCode::ApiError);
  EXPECT_TRUE(empty.error().message.starts_with("Failed to parse response: "))
      << empty.error().message;
  EXPECT_EQ(messages(Level::Error, kPackagesTarget).at(0),
            "Failed to create package 'Empty': " + base::codec::write_compact(empty.error()));
}

TEST_F(CreatorCloudTest, RegistersOneUniversalBuildWithTheGivenKeys) {
  const std::string path = "/v1/creator/packages/studio/rig-tools/versions";
  cloud.answer(path, 201, R"({"id":"v1"})");
  RegisterVersionRequest request{"studio/rig-tools", "1.2.0", "https://cdn/x.zip", "ab12"};
  ASSERT_TRUE(register_version(client, request));
  EXPECT_EQ(cloud.requests().back().body,
            R"({"versionNumber":"1.2.0","builds":[{"platform":"universal",)"
            R"("archiveUrl":"https://cdn/x.zip","fileSha256":"ab12"}]})");

  request.signature = "c2ln";
  request.changelog = "";
  request.houdini_max = "21.0";
  ASSERT_TRUE(register_version(client, request));
  EXPECT_EQ(cloud.requests().back().body,
            R"({"versionNumber":"1.2.0","builds":[{"platform":"universal",)"
            R"("archiveUrl":"https://cdn/x.zip","fileSha256":"ab12","fileSignature":"c2ln"}],)"
            R"("changelog":"","houdiniMaxVersion":"21.0"})");
  request.key_id = "00ff";
  request.houdini_min = "20.5";
  ASSERT_TRUE(register_version(client, request));
  EXPECT_EQ(cloud.requests().back().body,
            R"({"versionNumber":"1.2.0","builds":[{"platform":"universal",)"
            R"("archiveUrl":"https://cdn/x.zip","fileSha256":"ab12","fileSignature":"c2ln",)"
            R"("signingKeyId":"00ff"}],"changelog":"","houdiniMinVersion":"20.5",)"
            R"("houdiniMaxVersion":"21.0"})");
  EXPECT_EQ(cloud.requests().back().path, path);
  const auto info = messages(Level::Info, kVersionsTarget);
  EXPECT_EQ(info.at(0), "Registering version 1.2.0 for package studio/rig-tools: "
                        "archive_url=https://cdn/x.zip, sha256=ab12, signed=false, "
                        "houdini=None..None");
  EXPECT_EQ(info.at(1), "Registered version 1.2.0 for package studio/rig-tools");
  EXPECT_EQ(info.at(2), "Registering version 1.2.0 for package studio/rig-tools: "
                        "archive_url=https://cdn/x.zip, sha256=ab12, signed=true, "
                        "houdini=None..\"21.0\"");

  // A success without a body took effect.
  cloud.answer(path, ScriptedAnswer{204, ""});
  EXPECT_TRUE(register_version(client, request));
  cloud.answer(path, ScriptedAnswer{200, "", "text/plain"});
  EXPECT_TRUE(register_version(client, request));
  cloud.answer(path, ScriptedAnswer{200, "created!", "text/plain"});
  EXPECT_EQ(register_version(client, request).error().message.substr(0, 26),
            "Failed to parse response: ");
}

TEST_F(CreatorCloudTest, ARefusedRegistrationCarriesItsBlockers) {
  cloud.answer(
      "/v1/creator/packages/ada/tool/versions", 422,
      R"({"error":{"code":"PACKAGE_NOT_PUBLISHABLE","message":"Not publishable",)"
      R"("details":{"blockers":[{"path":"ada/dep","slug":"dep","reason":"NOT_PUBLISHED"}]}}})");
  auto refused = register_version(client, {"ada/tool", "2.0.0", "https://cdn/t.zip", "ff"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(base::codec::write_compact(refused.error()),
            R"({"code":"api_error","message":"Not publishable","status":422,"details":)"
            R"({"kind":"package_not_publishable","blockers":[{"path":"ada/dep","slug":"dep",)"
            R"("reason":"NOT_PUBLISHED"}]}})");
  EXPECT_EQ(messages(Level::Error, kVersionsTarget),
            std::vector<std::string>{"Failed to register version 2.0.0 for package ada/tool: " +
                                     base::codec::write_compact(refused.error())});
}

TEST_F(CreatorCloudTest, TheRegisterRequestIsCheckedBeforeAnythingIsSent) {
  const auto refused = fakes::call_command(
      "creator_register_version",
      R"({"request":{"packagePath":"a/b","versionNumber":"1","archiveUrl":"u"}})");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_NE(refused->json.find("missing field `sha256`"), std::string::npos) << refused->json;
  const auto number = fakes::call_command(
      "creator_register_version",
      R"({"request":{"packagePath":"a/b","versionNumber":"1","archiveUrl":"u","sha256":5}})");
  ASSERT_TRUE(number);
  EXPECT_NE(number->json.find("invalid type: integer `5`, expected a string"), std::string::npos)
      << number->json;
  EXPECT_TRUE(cloud.requests().empty());

  // An extra key is ignored.
  auto read = base::codec::read_json<RegisterVersionRequest>(
      R"({"packagePath":"a/b","versionNumber":"1","archiveUrl":"u","sha256":"s",)"
      R"("platform":"windows-x86_64","houdiniMin":null})");
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->houdini_min);
  cloud.answer("/v1/creator/packages/a/b/versions", 200, "{}");
  ASSERT_TRUE(register_version(client, *read));
  EXPECT_NE(cloud.requests().back().body.find(R"("platform":"universal")"), std::string::npos);
}

TEST_F(CreatorCloudTest, YanksUnyanksAndDeletesThroughTheVersionPath) {
  const std::string path = "/v1/creator/packages/studio/rig-tools/versions/4f2a";
  cloud.answer(path, 200, R"({"ok":true})");
  ASSERT_TRUE(yank_version(client, "studio/rig-tools", "4f2a", true));
  ASSERT_TRUE(yank_version(client, "studio/rig-tools", "4f2a", false));
  cloud.answer(path, ScriptedAnswer{200, ""});
  ASSERT_TRUE(delete_version(client, "studio/rig-tools", "4f2a")) << "a bodiless success stands";
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "PATCH");
  EXPECT_EQ(requests[0].target, path);
  EXPECT_EQ(requests[0].body, R"({"isActive":false})");
  EXPECT_EQ(requests[1].body, R"({"isActive":true})");
  EXPECT_EQ(requests[2].method, "DELETE");
  EXPECT_EQ(requests[2].body, "");
  EXPECT_EQ(messages(Level::Info, kVersionsTarget),
            (std::vector<std::string>{"Yanked version 4f2a for package studio/rig-tools",
                                      "Unyanked version 4f2a for package studio/rig-tools",
                                      "Deleted version 4f2a for package studio/rig-tools"}));

  cloud.answer(path, ScriptedAnswer{200, "not json", "text/plain"});
  auto failed = delete_version(client, "studio/rig-tools", "4f2a");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("Failed to parse response: "));
  EXPECT_TRUE(messages(Level::Error, kVersionsTarget).empty()) << "only register logs a failure";
}

TEST_F(CreatorCloudTest, PathSegmentsCannotSteerTheRequest) {
  cloud.answer_with("/v1/creator/packages/..%2Fadmin/versions/a%2F..%3Fx",
                    [](const fakes::LoggedRequest&) { return FakeCloud::json(200, "{}"); });
  cloud.answer_with("/v1/creator/packages/Studio%2Frig/versions", [](const fakes::LoggedRequest&) {
    return FakeCloud::json(200, R"({"versions":[]})");
  });
  ASSERT_TRUE(yank_version(client, "../admin", "a/..?x", true));
  ASSERT_TRUE(list_package_versions(client, "Studio/rig"));
  const auto requests = cloud.requests();
  EXPECT_EQ(requests.at(0).target, "/v1/creator/packages/..%2Fadmin/versions/a%2F..%3Fx");
  EXPECT_EQ(requests.at(1).target, "/v1/creator/packages/Studio%2Frig/versions");
}

TEST_F(CreatorCloudTest, ListsVersionsAsTheServiceOrdersThem) {
  const std::string path = "/v1/creator/packages/ada/tool/versions";
  cloud.answer(path, 200, R"({"versions":[]})");
  EXPECT_TRUE(list_package_versions(client, "ada/tool")->empty());
  cloud.answer(path, 200,
               R"({"versions":[{"id":"b","versionNumber":"1.1.0","isActive":false,)"
               R"("createdAt":"2024-02-01","changelog":null,"houdiniMinVersion":"20.5"},)"
               R"({"id":"a","versionNumber":"1.0.0","isActive":true,"createdAt":"2024-01-01",)"
               R"("builds":[]}],"total":2})");
  auto listed = list_package_versions(client, "ada/tool");
  ASSERT_TRUE(listed);
  EXPECT_EQ(base::codec::write_compact(*listed),
            R"([{"id":"b","versionNumber":"1.1.0","isActive":false,"changelog":null,)"
            R"("houdiniMinVersion":"20.5","houdiniMaxVersion":null,"createdAt":"2024-02-01"},)"
            R"({"id":"a","versionNumber":"1.0.0","isActive":true,"changelog":null,)"
            R"("houdiniMinVersion":null,"houdiniMaxVersion":null,"createdAt":"2024-01-01"}])");
  for (const char* body :
       {"{}", R"({"versions":[{"id":"a","versionNumber":"1","isActive":true}]})", ""}) {
    cloud.answer(path, 200, body);
    auto failed = list_package_versions(client, "ada/tool");
    ASSERT_FALSE(failed) << body;
    EXPECT_TRUE(failed.error().message.starts_with("Failed to parse response: ")) << body;
  }
  EXPECT_TRUE(messages(Level::Error, kVersionsTarget).empty());
}

TEST_F(CreatorCloudTest, SignedOutSendsNothing) {
  std::filesystem::remove(credentials_file());
  EXPECT_EQ(fetch_creator_packages(client, std::nullopt).error().message, "Not authenticated");
  EXPECT_EQ(register_version(client, {"a/b", "1", "u", "s"}).error().status, 401);
  EXPECT_EQ(yank_version(client, "a/b", "v", true).error().code, ErrorCode::Unauthorized);
  EXPECT_TRUE(cloud.requests().empty());
}

} // namespace
} // namespace desktop::creator
