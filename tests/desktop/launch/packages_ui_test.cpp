// Creator publishing in the real program, through its own pages: the "Packages" tab shows the
// creator's package with its versions and the project that uses it, and a library package; a
// new version is released from the package's dev folder (packed, uploaded to a loopback object
// store with progress, registered), then yanked from the Creator section.
#include "fakes/fake_cloud.hpp"
#include "fakes/fake_storage.hpp"
#include "fakes/package_folders.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <fstream>
#include <mutex>
#include <random>

namespace packages_ui_test {

using namespace program_ui;

namespace {

// The creator API's versions of one package: listed, registered and yanked as the service would.
class VersionsService {
public:
  explicit VersionsService(fakes::FakeCloud& cloud) {
    versions_ = Json::array({Json{{"id", "v-1"},
                                  {"versionNumber", "1.0.0"},
                                  {"isActive", true},
                                  {"changelog", nullptr},
                                  {"createdAt", "2020-01-01T00:00:00Z"}}});
    cloud.answer_with(kPath, [this](const fakes::LoggedRequest& request) {
      std::lock_guard lock(mutex_);
      if (request.method == "POST") {
        const Json body = Json::parse(request.body);
        versions_.insert(versions_.begin(), Json{{"id", "v-2"},
                                                 {"versionNumber", body["versionNumber"]},
                                                 {"isActive", true},
                                                 {"createdAt", "2099-01-01T00:00:00Z"}});
        return fakes::FakeCloud::json(201, R"({"id":"v-2"})");
      }
      return fakes::FakeCloud::json(200, Json{{"versions", versions_}}.dump());
    });
    cloud.answer_with(std::string(kPath) + "/v-2", [this](const fakes::LoggedRequest& request) {
      std::lock_guard lock(mutex_);
      versions_[0]["isActive"] = Json::parse(request.body)["isActive"];
      return fakes::FakeCloud::json(200, "{}");
    });
  }

  static constexpr const char* kPath = "/v1/creator/packages/acme/rig-tools/versions";

private:
  std::mutex mutex_;
  Json versions_;
};

} // namespace

TEST_F(ProgramUi, APackageIsReleasedFromItsDevFolderAndYankedFromThePackagesTab) {
  fakes::FakeCloud cloud;
  fakes::FakeStorage storage;
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
               R"("isCreator":true})");
  cloud.answer("/v1/user/library", 200,
               R"({"licenses":[{"path":"north/fluids","packageTitle":"North Fluids",)"
               R"("licenseType":"Studio"}]})");
  cloud.answer("/v1/creator/packages", 200,
               R"({"packages":[{"path":"acme/rig-tools","title":"Rig Tools",)"
               R"("status":"PUBLISHED","shortDescription":"Rigging helpers"}],"totalPages":1})");
  VersionsService versions(cloud);
  cloud.answer("/v1/storage", 200,
               R"({"storage":[{"id":"st-1","type":"S3","name":"Studio bucket"}]})");
  const std::string public_url = "https://cdn.example/acme/rig-tools/1.1.0.zip";
  cloud.answer("/v1/storage/st-1/upload", 200,
               Json{{"uploadUrl", storage.url("/bucket/acme-rig-tools-1.1.0.zip?sig=1")},
                    {"publicUrl", public_url},
                    {"bucket", "bucket"},
                    {"key", "acme-rig-tools-1.1.0.zip"},
                    {"contentType", "application/zip"},
                    {"expiresInSeconds", 900},
                    {"requiredHeaders", {{"x-amz-acl", "public-read"}}}}
                   .dump());
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  write_credentials(home_.path());
  // The package's development folder, with a payload that packs to more than a MiB, for the
  // upload's progress.
  const fs::path folder = home_.path() / "dev" / "rig-tools";
  std::mt19937 random(7);
  std::string payload(3 << 20, '\0');
  for (char& byte : payload)
    byte = static_cast<char>(random());
  fakes::write_package(folder, "acme/rig-tools", "1.1.0", {{"geo/rig.bgeo", payload}},
                       "[compat]\nhoudini = '>=20.5, <22'\n");

  auto session = open();
  ASSERT_TRUE(session);
  // A project that uses the package, with the folder linked as its dev override.
  const auto project =
      session->invoke("create_project", {{"request",
                                          {{"name", "Shot 40"},
                                           {"houdiniVersion", "20.5"},
                                           {"packageIds", Json::array({"acme/rig-tools"})}}}});
  ASSERT_EQ(project["ok"], true) << project;
  const std::string project_id = project["value"]["id"];
  ASSERT_EQ(session->invoke("add_dev_package", {{"name", "acme/rig-tools"},
                                                {"path", folder.string()},
                                                {"targetId", project_id}})["ok"],
            true);
  // Made behind the window's back, as another client would: the window reads them on a refresh.
  ASSERT_EQ(press_pointer(*session, "button[aria-label=\"Refresh all data & check for updates\"]"),
            "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Shot 40")), "shown");

  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Packages"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Rig Tools")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("North Fluids")), "shown") << "the library package";
  EXPECT_EQ(wait_until(*session, page_shows("Dev")), "shown") << "the creator card's dev badge";

  // The package's page: its published version and the project that uses it, linked.
  ASSERT_EQ(press_pointer(*session, "button", "Rig Tools", true), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Used in Projects")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Shot 40")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows(folder.string())), "shown");
  EXPECT_EQ(wait_until(*session, "document.querySelector('li[data-version=\"1.0.0\"]') && 'shown'"),
            "shown");

  // Release 1.1.0 from the dev folder.
  ASSERT_EQ(press_pointer(*session, "section[aria-label=Creator] button", "Release"), "pressed");
  ASSERT_EQ(wait_until(*session, page_shows("Upload Destination")), "shown");
  EXPECT_EQ(wait_until(*session, "(() => { const s = document.querySelector("
                                 "'select[aria-label=\"Upload destination\"]');"
                                 " return s && s.selectedOptions[0].textContent.includes("
                                 "'Studio bucket') && 'shown'; })()"),
            "shown");
  // The upload's sent and total show only while it runs: the store holds the upload after its
  // first MiB until the page has shown them.
  storage.hold_after(1u << 20);
  ASSERT_EQ(press_pointer(*session, "[role=dialog] button", "Release"), "pressed");
  EXPECT_EQ(wait_until(*session, "document.querySelector('li[data-step=upload]')"
                                 "?.textContent.includes(' / ') && 'shown'"),
            "shown")
      << "the upload's sent and total";
  storage.release();
  ASSERT_EQ(wait_until(*session, page_shows("Released v1.1.0")), "shown");
  EXPECT_EQ(wait_until(*session, page_shows(public_url)), "shown");

  // The archive went to the store whole, with the presigned headers.
  const auto uploads = storage.uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_GT(uploads[0].size, 1u << 20);
  EXPECT_EQ(uploads[0].header("x-amz-acl"), "public-read");
  EXPECT_EQ(uploads[0].header("Content-Length"), std::to_string(uploads[0].size));
  // The version was registered with the uploaded archive and the manifest's Houdini range.
  const auto registered = cloud.requests_to(VersionsService::kPath);
  const auto post = std::find_if(registered.begin(), registered.end(),
                                 [](const auto& r) { return r.method == "POST"; });
  ASSERT_NE(post, registered.end());
  const Json body = Json::parse(post->body);
  EXPECT_EQ(body["versionNumber"], "1.1.0");
  EXPECT_EQ(body["builds"][0]["archiveUrl"], public_url);
  EXPECT_EQ(body["builds"][0]["fileSha256"], uploads[0].sha256);
  EXPECT_EQ(body["houdiniMinVersion"], "20.5");
  EXPECT_EQ(body["houdiniMaxVersion"], "22");

  // Back on the page, the new version is the latest; yank it.
  ASSERT_EQ(press_pointer(*session, "[role=dialog] button", "Done"), "pressed");
  ASSERT_EQ(press_pointer(*session, "button[aria-label='Back to packages']"), "pressed");
  ASSERT_EQ(press_pointer(*session, "button", "Rig Tools", true), "pressed");
  ASSERT_EQ(wait_until(*session, "document.querySelector('li[data-version=\"1.1.0\"]') && 'shown'"),
            "shown");
  ASSERT_EQ(press_pointer(*session, "li[data-version='1.1.0'] button[aria-label='Yank version']"),
            "pressed");
  EXPECT_EQ(wait_until(*session, "(() => { const li = document.querySelector("
                                 "'li[data-version=\"1.1.0\"]');"
                                 " return li && li.innerText.includes('yanked') && 'shown'; })()"),
            "shown");
  EXPECT_EQ(wait_until(*session, page_shows("Yanked v1.1.0")), "shown");
  const auto yanks = cloud.requests_to(std::string(VersionsService::kPath) + "/v-2");
  ASSERT_EQ(yanks.size(), 1u);
  EXPECT_EQ(yanks[0].method, "PATCH");
  EXPECT_EQ(Json::parse(yanks[0].body), (Json{{"isActive", false}}));
}

} // namespace packages_ui_test
