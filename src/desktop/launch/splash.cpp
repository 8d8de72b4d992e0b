#include "desktop/launch/splash.hpp"

#include <fmt/core.h>

#include "base/codec/json.hpp"
#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/http.hpp"
#include "desktop/api/shared_rules.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/projects/images/image_upload.hpp"
#include "desktop/records/presign.hpp"
#include "platform/fs/read_whole_file.hpp"

namespace desktop::launch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKeyPrefix = "splashes/";
constexpr std::string_view kDownloadPath = "/v1/user/projects/splash-download";

bool cached_for(const fs::path& url_file, std::string_view splash_url) {
  auto text = platform::fs::read_whole_file(url_file);
  return text && base::text::trim_whitespace(*text) == splash_url;
}

} // namespace

std::expected<fs::path, std::string> cache_splash_image(const api::ApiClient& api,
                                                        const fs::path& project_dir,
                                                        std::string_view splash_url) {
  const fs::path url_file = project_dir / ".splash_url";
  const std::string ext = api::image_extension_from_url(splash_url).value_or("png");
  const fs::path image_file = project_dir / ("splash." + ext);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(image_file, ec)) && cached_for(url_file, splash_url)) {
    base::log::debug(kImageCacheTarget, "{} already cached at {}", "splash", image_file.string());
    return image_file;
  }
  for (const char* stale : {"png", "jpg", "jpeg", "webp"}) {
    const fs::path other = project_dir / (std::string("splash.") + stale);
    if (other != image_file)
      fs::remove(other, ec);
  }
  const auto key_at = splash_url.find(kKeyPrefix);
  if (key_at == std::string_view::npos)
    return std::unexpected(fmt::format("Invalid splash URL: missing {} prefix", kKeyPrefix));
  const std::string_view key = splash_url.substr(key_at);
  auto credentials = api::require_credentials();
  if (!credentials)
    return std::unexpected("No credentials for splash download: " + credentials.error().message);
  base::log::info(kImageCacheTarget, "Downloading splash for caching...");

  const auto client = api::build_http_client();
  base::http::Request ask;
  ask.url = fmt::format("{}{}?key={}", api.origin(), kDownloadPath,
                        base::http::percent_encode_component(key));
  ask.headers.emplace_back("Authorization", "Bearer " + credentials->access_token, true);
  auto asked = api::send_request(client, ask);
  if (!asked)
    return std::unexpected("Failed to request splash URL: " + asked.error().message());
  if (!asked->success())
    return std::unexpected("Splash URL request failed: " + api::status_with_reason(asked->status));
  if (!asked->body)
    return std::unexpected("Failed to parse splash URL response: " + asked->body.error());
  auto location = base::codec::read_json<DownloadResponse>(*asked->body);
  if (!location)
    return std::unexpected("Failed to parse splash URL response: " + location.error().message());
  // The presigned address comes from the service; only http and https are fetched.
  if (auto checked = projects::images::check_transfer_url(location->url); !checked)
    return std::unexpected("Failed to download splash: " + checked.error());

  base::http::Request download;
  download.url = location->url;
  auto image = api::send_request(client, download);
  if (!image)
    return std::unexpected("Failed to download splash: " + image.error().message());
  if (!image->success())
    return std::unexpected(
        fmt::format("Splash download returned status {}", api::status_with_reason(image->status)));
  if (!image->body)
    return std::unexpected("Failed to read splash response: " + image->body.error());
  if (auto written = environment::atomic_write(image_file, *image->body); !written)
    return std::unexpected("Failed to write splash cache: " + written.error().message());
  if (auto written = environment::atomic_write(url_file, splash_url); !written)
    return std::unexpected("Failed to write splash URL cache: " + written.error().message());
  base::log::info(kImageCacheTarget, "Splash cached at {}", image_file.string());
  return image_file;
}

} // namespace desktop::launch
