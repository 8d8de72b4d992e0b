// The splash image kept beside a project: downloaded through the service's presigned address
// once per splash address, reused while the address stays, replaced (with its other-format
// copies removed) when it changes, and every failure a message rather than a stopped launch.
#include "desktop/launch/splash.hpp"

#include "desktop/api/cloud_fixture.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"

#include <gtest/gtest.h>

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPresignPath = "/v1/user/projects/splash-download";

class Splash : public testing::CloudTest {
protected:
  Splash() {
    fs::create_directories(dir);
    cloud.answer(kPresignPath, 200, R"({"url":")" + cloud.origin() + R"(/bucket/object"})");
    serve_image("PNG-1");
  }
  void serve_image(std::string bytes, int status = 200) {
    cloud.answer("/bucket/object", fakes::ScriptedAnswer{status, std::move(bytes), "image/png"});
  }
  std::expected<fs::path, std::string> cache(std::string_view url) {
    return cache_splash_image(client, dir, url);
  }

  fs::path dir = home.path() / "project";
};

TEST_F(Splash, DownloadsOnceAndAgainOnlyWhenTheAddressChanges) {
  sign_in();
  const std::string png = "https://cdn.example/splashes/u1/hero.png?v=1";
  auto first = cache(png);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, dir / "splash.png");
  EXPECT_EQ(fakes::read_file(dir / "splash.png"), "PNG-1");
  EXPECT_EQ(fakes::read_file(dir / ".splash_url"), png);
  const auto asked = cloud.requests_to(kPresignPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, std::string(kPresignPath) + "?key=splashes%2Fu1%2Fhero.png%3Fv%3D1");
  EXPECT_EQ(asked[0].header("authorization"), "Bearer a1");
  EXPECT_EQ(cloud.requests_to("/bucket/object")[0].header("authorization"), "");

  // The address file may have gained a line end; the copy is still current.
  fakes::write_text(dir / ".splash_url", png + "\n");
  cloud.clear_requests();
  EXPECT_EQ(cache(png), dir / "splash.png");
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_EQ(log.records().back().message,
            "splash already cached at " + (dir / "splash.png").string());

  // A JPEG now: its own file, and the PNG copy goes.
  serve_image("JPEG-2");
  const std::string jpeg = "https://cdn.example/splashes/u1/hero.jpeg";
  EXPECT_EQ(cache(jpeg), dir / "splash.jpg");
  EXPECT_EQ(fakes::read_file(dir / "splash.jpg"), "JPEG-2");
  EXPECT_FALSE(fs::exists(dir / "splash.png"));
  EXPECT_EQ(fakes::read_file(dir / ".splash_url"), jpeg);
}

TEST_F(Splash, FailuresAreMessagesAndKeepWhatWasCached) {
  // Signed out: nothing is asked.
  const std::string url = "https://cdn.example/splashes/u1/hero.jpg";
  EXPECT_EQ(cache(url).error(), "No credentials for splash download: Not authenticated");
  EXPECT_TRUE(cloud.requests().empty());

  sign_in();
  fakes::write_text(dir / "splash.jpg", "OLD");
  fakes::write_text(dir / ".splash_url", "https://cdn.example/splashes/u1/older.jpg");
  serve_image("denied", 403);
  EXPECT_EQ(cache(url).error(), "Splash download returned status 403 Forbidden");
  EXPECT_EQ(fakes::read_file(dir / "splash.jpg"), "OLD");

  cloud.answer(kPresignPath, 500, "{}");
  EXPECT_EQ(cache(url).error(), "Splash URL request failed: 500 Internal Server Error");
  cloud.answer(kPresignPath, 200, R"({"link":"x"})");
  EXPECT_EQ(cache(url).error().rfind("Failed to parse splash URL response: ", 0), 0u);

  // An address outside the splash store: the other-format copy is already gone when it fails.
  cloud.clear_requests();
  EXPECT_EQ(cache("https://cdn.example/banners/u1/hero").error(),
            "Invalid splash URL: missing splashes/ prefix");
  EXPECT_FALSE(fs::exists(dir / "splash.jpg"));
  EXPECT_TRUE(cloud.requests().empty());
}

} // namespace
} // namespace desktop::launch
