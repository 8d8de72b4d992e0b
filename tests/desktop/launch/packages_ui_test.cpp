// Creator publishing in the real program, through its own pages: the "Packages" tab shows the
// creator's package with its versions and the project that uses it, and a library package; a
// new version is released from the package's dev folder (packed, uploaded to a loopback object
// store with progress, registered), then yanked from the Creator section; a dev folder linked
// and unlinked through the remote API, or behind the page's back and then "Refresh all", shows
// on the open tab at once.
#include "desktop/remote_api/http_exchange.hpp"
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

// Sends `command` with `args` through the program's remote-control API, as the command-line
// client or an agent does; the answer's status and body.
remote_api_test::HttpAnswer remote_invoke(webview_test::WebDriverSession& session,
                                          std::uint16_t port, const std::string& command,
                                          const Json& args) {
  const std::string token = session.invoke("get_remote_api_config")["value"]["token"];
  return remote_api_test::exchange(
      port,
      remote_api_test::format_request({.method = "POST",
                                       .path = "/v1/invoke",
                                       .host = "127.0.0.1:" + std::to_string(port),
                                       .extra_headers = "Authorization: Bearer " + token + "\r\n",
                                       .body = Json{{"command", command}, {"args", args}}.dump(),
                                       .content_type = "application/json"}));
}

// Whether the creator card of `name` carries the "Dev" badge: "dev" or "plain".
std::string card_badge(const std::string& name) {
  return "(() => { const c = document.querySelector('[data-package-card=' + " +
         Json(Json(name).dump()).dump() +
         " + ']'); return c && ([...c.querySelectorAll('*')].some(e => e.children.length === 0"
         " && e.textContent.trim() === 'Dev') ? 'dev' : 'plain'); })()";
}

// The open package's Creator section with its "Release" button (a dev folder is linked), and
// without it.
constexpr const char* kReleaseShown =
    "[...document.querySelectorAll('section[aria-label=Creator] button')]"
    ".some(b => b.textContent.trim() === 'Release') && 'release'";
constexpr const char* kReleaseGone =
    "document.querySelector('section[aria-label=Creator]') && ![...document.querySelectorAll("
    "'section[aria-label=Creator] button')].some(b => b.textContent.trim() === 'Release') && "
    "'gone'";

} // namespace

TEST_F(ProgramUi, ADevFolderLinkedElsewhereShowsOnTheOpenPackagesTab) {
  fakes::FakeCloud cloud;
  const std::string user = R"({"id":"u-7","email":"ada@example.com","username":"ada.l"})";
  cloud.answer("/v1/auth/refresh", 200, fakes::FakeCloud::token_body("acc-2", "ref-2", 3600, user));
  cloud.answer("/v1/user/profile", 200,
               R"({"id":"u-7","email":"ada@example.com","username":"ada.l","name":"Ada",)"
               R"("isCreator":true})");
  cloud.answer("/v1/user/library", 200, R"({"licenses":[]})");
  cloud.answer("/v1/creator/packages", 200,
               R"({"packages":[{"path":"acme/rig-tools","title":"Rig Tools",)"
               R"("status":"PUBLISHED","shortDescription":"Rigging helpers"}],"totalPages":1})");
  cloud.answer(VersionsService::kPath, 200, R"({"versions":[]})");
  env_.set("BF_CLOUD_API_ORIGIN", cloud.origin());
  write_credentials(home_.path());
  const fs::path folder = home_.path() / "dev" / "rig-tools";
  fakes::write_package(folder, "acme/rig-tools", "1.1.0");

  auto session = open();
  ASSERT_TRUE(session);
  const auto project =
      session->invoke("create_project", {{"request",
                                          {{"name", "Shot 40"},
                                           {"houdiniVersion", "20.5"},
                                           {"packageIds", Json::array({"acme/rig-tools"})}}}});
  ASSERT_EQ(project["ok"], true) << project;
  const std::string project_id = project["value"]["id"];
  ASSERT_EQ(press_pointer(*session, "[role=tab]", "Packages"), "pressed");
  ASSERT_EQ(wait_until(*session, card_badge("Rig Tools")), "plain");

  // Linked through the remote API: the card takes its badge where it stands.
  const Json link = {
      {"name", "acme/rig-tools"}, {"path", folder.string()}, {"target_id", project_id}};
  const auto linked = remote_invoke(*session, remote_api_port_, "add_dev_package", link);
  ASSERT_EQ(linked.status, 200) << linked.body;
  EXPECT_EQ(wait_until(*session, card_badge("Rig Tools") + " === 'dev' && 'dev'"), "dev");

  // On the package's page, unlinked and linked again through the remote API: "Release" follows.
  ASSERT_EQ(press_pointer(*session, "button", "Rig Tools", true), "pressed");
  ASSERT_EQ(wait_until(*session, kReleaseShown), "release");
  const auto unlinked = remote_invoke(*session, remote_api_port_, "remove_dev_package",
                                      {{"name", "acme/rig-tools"}, {"target_id", project_id}});
  ASSERT_EQ(unlinked.status, 200) << unlinked.body;
  EXPECT_EQ(wait_until(*session, kReleaseGone), "gone");
  ASSERT_EQ(remote_invoke(*session, remote_api_port_, "add_dev_package", link).status, 200);
  EXPECT_EQ(wait_until(*session, kReleaseShown), "release");

  // Dropped behind the page's back, as by a command no page hears of: "Refresh all" reads it.
  ASSERT_EQ(session->invoke("remove_dev_package",
                            {{"name", "acme/rig-tools"}, {"targetId", project_id}})["ok"],
            true);
  ASSERT_EQ(press_pointer(*session, "button[aria-label=\"Refresh all data & check for updates\"]"),
            "pressed");
  EXPECT_EQ(wait_until(*session, kReleaseGone), "gone");
}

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
