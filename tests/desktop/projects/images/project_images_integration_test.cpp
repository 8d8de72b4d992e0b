// Project images against the fake cloud service and its storage route: uploads fitted to their
// box within the size limit, the presigned PUT with its headers, addresses that are not http
// or https refused, and downloads served from the local cache once fetched.
#include "desktop/projects/images/image_download.hpp"
#include "desktop/projects/images/image_upload.hpp"

#include <gmock/gmock.h>

#include "base/crypto/base64.hpp"
#include "desktop/api/cloud_fixture.hpp"
#include "fakes/fake_project_service.hpp"
#include "test_images.hpp"

#include <fstream>

namespace desktop::projects::images {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::make_image;
using ::testing::StartsWith;

class ProjectImagesTest : public desktop::testing::CloudTest {
protected:
  void SetUp() override { sign_in(); }

  std::string upload(ImageKind kind, const std::string& name, const std::string& bytes) {
    auto url = upload_image_from_base64(client, kind, name, base::crypto::base64_encode(bytes));
    EXPECT_TRUE(url.has_value()) << url.error().message;
    return url.value_or("");
  }
  // The one object the storage route holds.
  // Replaces what the service answers on `path`.
  void script(const std::string& path, int status, const std::string& body) {
    cloud.answer_with(path, [status, body](const fakes::LoggedRequest&) {
      return fakes::FakeCloud::json(status, body);
    });
  }
  fakes::FakeProjectService::StoredObject only_object() const {
    const auto objects = service.objects();
    EXPECT_EQ(objects.size(), 1u);
    return objects.empty() ? fakes::FakeProjectService::StoredObject{} : objects.begin()->second;
  }

  fakes::FakeProjectService service{cloud};
};

TEST_F(ProjectImagesTest, ImagesLargerThanTheirBoxAreShrunkAndOthersSentAsGiven) {
  struct Case {
    ImageKind kind;
    Size input;
    ImageFormat format;
    Size uploaded;
  };
  const std::vector<Case> cases{
      {ImageKind::Splash, {2560, 720}, ImageFormat::Png, {1280, 360}},
      {ImageKind::Banner, {1000, 2000}, ImageFormat::Jpeg, {250, 500}},
      {ImageKind::Banner, {10000, 1}, ImageFormat::WebP, {800, 1}},
      {ImageKind::Banner, {600, 300}, ImageFormat::Jpeg, {600, 300}},
      {ImageKind::Splash, {1280, 720}, ImageFormat::Png, {1280, 720}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.input.width << "x" << c.input.height);
    fakes::FakeCloud own_cloud;
    fakes::FakeProjectService own(own_cloud);
    api::ApiClient own_client{own_cloud.origin(), sleeper};
    const std::string name = c.format == ImageFormat::Png    ? "pic.png"
                             : c.format == ImageFormat::Jpeg ? "pic.JPG"
                                                             : "pic.webp";
    const std::string bytes = make_image(c.input.width, c.input.height, c.format);
    auto url =
        upload_image_from_base64(own_client, c.kind, name, base::crypto::base64_encode(bytes));
    ASSERT_TRUE(url.has_value()) << url.error().message;
    const auto stored = own.objects();
    ASSERT_EQ(stored.size(), 1u);
    const auto& object = stored.begin()->second;
    auto size = image_size(object.bytes, c.format);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, c.uploaded);
    if (c.uploaded == c.input) {
      EXPECT_EQ(object.bytes, bytes) << "byte for byte";
    }
    EXPECT_EQ(object.content_type, image_mime_type_for_path(name)->mime_type);
  }
}

TEST_F(ProjectImagesTest, TheUploadAsksForATargetThenPutsTheBytesWithTheRequiredHeaders) {
  const std::string png = make_image(40, 8, ImageFormat::Png);
  const std::string url = upload(ImageKind::Banner, "b.png", png);
  EXPECT_THAT(url, StartsWith("https://cdn.example/banners/u/"));
  const auto presigns = cloud.requests_to("/v1/user/projects/banner-upload");
  ASSERT_EQ(presigns.size(), 1u);
  EXPECT_EQ(presigns[0].body, R"({"contentType":"image/png","fileName":"b.png"})");
  EXPECT_EQ(presigns[0].header("authorization"), "Bearer a1");
  const auto puts = cloud.requests();
  const auto put =
      std::find_if(puts.begin(), puts.end(), [](const auto& r) { return r.method == "PUT"; });
  ASSERT_NE(put, puts.end());
  EXPECT_FALSE(put->has_header("authorization")) << "no bearer token to the storage";
  EXPECT_EQ(put->header("content-type"), "image/png");
  EXPECT_EQ(only_object().bytes, png);
}

TEST_F(ProjectImagesTest, TheSizeLimitCountsTheBytesSent) {
  const std::string base = make_image(16, 16, ImageFormat::Png);
  EXPECT_FALSE(
      upload(ImageKind::Banner, "exact.png", testing::padded_png(base, 5'242'880)).empty());
  auto over =
      upload_image_from_base64(client, ImageKind::Banner, "over.png",
                               base::crypto::base64_encode(testing::padded_png(base, 5'242'881)));
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(over.error().message, "Image must be 5MB or smaller");
}

TEST_F(ProjectImagesTest, InputsThatAreNotUsableImagesAreRefusedBeforeTheService) {
  const std::string png = base::crypto::base64_encode(make_image(10, 10, ImageFormat::Png));
  struct Case {
    std::string name;
    std::string base64;
    std::string message; // its start
  };
  const std::vector<Case> cases{
      {"a.gif", "not base64", "Unsupported image format. Use JPEG, PNG, or WebP."},
      {".png", png, "Unsupported image format. Use JPEG, PNG, or WebP."},
      {"a.png", "data:image/png;base64," + png, "Invalid base64 payload: "},
      {"a.png", png.substr(0, png.size() - 1), "Invalid base64 payload: "},
      {"a.jpg", png, "Failed to decode image: "},
  };
  for (const auto& c : cases) {
    auto refused = upload_image_from_base64(client, ImageKind::Banner, c.name, c.base64);
    ASSERT_FALSE(refused.has_value()) << c.name;
    EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
    EXPECT_THAT(refused.error().message, StartsWith(c.message)) << c.name;
  }
  auto missing = upload_image_from_path(client, ImageKind::Banner, "/no/such/file.png");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "File not found");
  // A folder named like an image passes the checks of the name and fails on its reading.
  const fs::path folder = home.path() / "shots.png";
  fs::create_directories(folder);
  auto unreadable = upload_image_from_path(client, ImageKind::Banner, folder.string());
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error().code, ErrorCode::FilesystemError);
  EXPECT_EQ(unreadable.error().message, "Failed to read file: Is a directory");
  EXPECT_TRUE(cloud.requests().empty());

  ASSERT_TRUE(fs::remove(credentials_file()));
  auto signed_out = upload_image_from_base64(client, ImageKind::Splash, "a.png", png);
  ASSERT_FALSE(signed_out.has_value());
  EXPECT_EQ(signed_out.error().message, "Not authenticated") << "only after the decode";
}

TEST_F(ProjectImagesTest, OnlyHttpAddressesAreUsedAndAFileUrlWritesNothing) {
  const fs::path target = home.path() / "written-by-upload";
  script("/v1/user/projects/splash-upload", 200,
         R"({"upload":{"url":"file://)" + target.string() + R"("},"publicUrl":"x"})");
  const std::string png = base::crypto::base64_encode(make_image(10, 10, ImageFormat::Png));
  auto refused = upload_image_from_base64(client, ImageKind::Splash, "a.png", png);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ErrorCode::NetworkError);
  EXPECT_EQ(refused.error().message,
            "Failed to upload splash: unsupported URL scheme 'file' (only http and https)");
  EXPECT_FALSE(fs::exists(target));

  // A redirect to such an address is not followed either.
  cloud.answer(
      "/redirect",
      fakes::ScriptedAnswer{307, "", "text/plain", {{"Location", "file://" + target.string()}}});
  script("/v1/user/projects/splash-upload", 200,
         R"({"upload":{"url":")" + cloud.origin() + R"(/redirect"},"publicUrl":"x"})");
  refused = upload_image_from_base64(client, ImageKind::Splash, "a.png", png);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ErrorCode::NetworkError);
  EXPECT_FALSE(fs::exists(target));

  // A header that would break the request is not sent.
  cloud.answer(
      "/v1/user/projects/splash-upload", 200,
      R"({"upload":{"url":")" + cloud.origin() +
          R"(/storage/x","requiredHeaders":{"x-a":"1\r\nInjected: yes"}},"publicUrl":"x"})");
  refused = upload_image_from_base64(client, ImageKind::Splash, "a.png", png);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ErrorCode::NetworkError);
  EXPECT_TRUE(service.objects().empty());
}

TEST_F(ProjectImagesTest, AStorageRefusalCarriesItsStatusAndBody) {
  script("/v1/user/projects/splash-upload", 200,
         R"({"upload":{"url":")" + cloud.origin() +
             R"(/storage/splashes/x.png"},"publicUrl":"x"})");
  auto refused =
      upload_image_from_base64(client, ImageKind::Splash, "a.png",
                               base::crypto::base64_encode(make_image(10, 10, ImageFormat::Png)));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ErrorCode::NetworkError);
  EXPECT_EQ(refused.error().message, "splash upload failed (HTTP 403 Forbidden): bad upload token");
}

TEST_F(ProjectImagesTest, ADownloadIsCachedUnderItsKeyAndServedFromThereAfterwards) {
  const std::string jpeg = make_image(30, 6, ImageFormat::Jpeg);
  const std::string stored = upload(ImageKind::Banner, "my pic.jpg", jpeg);
  cloud.clear_requests();

  auto shown = fetch_project_image(client, ImageKind::Banner, stored);
  ASSERT_TRUE(shown.has_value()) << shown.error().message;
  EXPECT_EQ(*shown, data_url("image/jpeg", jpeg));
  const auto asked = cloud.requests_to("/v1/user/projects/banner-download");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_THAT(asked[0].target, HasSubstr("?key=banners%2Fu%2F1-my%20pic.jpg"));
  const fs::path cached = home.path() / ".brackenfold" / "banner-cache" / "banners_u_1-my pic.jpg";
  EXPECT_EQ(fakes::read_file(cached), jpeg);

  // Signed out and offline, the cache still answers.
  ASSERT_TRUE(fs::remove(credentials_file()));
  cloud.clear_requests();
  EXPECT_EQ(fetch_project_image(client, ImageKind::Banner, stored).value_or(""), *shown);
  EXPECT_TRUE(cloud.requests().empty());
  auto no_key = fetch_project_image(client, ImageKind::Banner, "https://x/splashes/a.png");
  ASSERT_FALSE(no_key.has_value());
  EXPECT_EQ(no_key.error().message, "Not authenticated") << "credentials are checked first";
  sign_in();
  no_key = fetch_project_image(client, ImageKind::Banner, "https://x/splashes/a.png");
  ASSERT_FALSE(no_key.has_value());
  EXPECT_EQ(no_key.error().message, "Invalid banner URL: missing banners/ prefix");
}

TEST_F(ProjectImagesTest, CacheNamesStayOneSegmentAndTheCacheNeverFailsTheCommand) {
  EXPECT_EQ(image_cache_path(ImageKind::Splash, "https://c/splashes/../../x\\y")->filename(),
            "splashes_.._.._x_y");
  EXPECT_EQ(image_cache_path(ImageKind::Splash, "https://c/splashes/../../x\\y")->parent_path(),
            home.path() / ".brackenfold" / "splash-cache");
  EXPECT_FALSE(image_cache_path(ImageKind::Splash, "https://c/banners/a.png").has_value());

  const std::string stored = upload(ImageKind::Splash, "s.png", make_image(8, 8, ImageFormat::Png));
  fs::create_directories(home.path() / ".brackenfold");
  std::ofstream(home.path() / ".brackenfold" / "splash-cache") << "a file in the way";
  auto shown = fetch_project_image(client, ImageKind::Splash, stored);
  ASSERT_TRUE(shown.has_value()) << shown.error().message;
  EXPECT_THAT(shown.value(), StartsWith("data:image/png;base64,iVBOR"));
  EXPECT_THAT(log.messages(base::log::Level::Warn, kImagesTarget),
              ::testing::ElementsAre(StartsWith("splash cache: failed to create ")));
}

TEST_F(ProjectImagesTest, DownloadFailuresKeepTheirStatus) {
  script("/v1/user/projects/banner-download", 401, R"({"error":{"code":"X"}})");
  auto refused = fetch_project_image(client, ImageKind::Banner, "banners/a.png");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ErrorCode::ApiError);
  EXPECT_EQ(refused.error().status, 401);
  EXPECT_EQ(refused.error().message, "banner URL request failed: 401 Unauthorized");
  EXPECT_TRUE(cloud.requests_to("/v1/auth/refresh").empty()) << "no renewal";

  script("/v1/user/projects/banner-download", 200, R"({"url":"file:///etc/passwd"})");
  refused = fetch_project_image(client, ImageKind::Banner, "banners/a.png");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "Failed to download banner: unsupported URL scheme 'file' (only http and https)");

  script("/v1/user/projects/banner-download", 200, R"({"url":")" + cloud.origin() + R"(/img"})");
  cloud.answer("/img", fakes::ScriptedAnswer{200, "raw", "image/webp; q=1"});
  EXPECT_EQ(fetch_project_image(client, ImageKind::Banner, "banners/b.png").value_or(""),
            data_url("image/webp; q=1", "raw"));
}

} // namespace
} // namespace desktop::projects::images
