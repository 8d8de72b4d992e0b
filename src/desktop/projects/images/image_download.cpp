#include "desktop/projects/images/image_download.hpp"

#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "base/codec/json.hpp"
#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/api/http.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/projects/images/image_upload.hpp"
#include "desktop/records/presign.hpp"

namespace desktop::projects::images {
namespace {

AppError app_error(ErrorCode code, std::string message, std::optional<int> status = {}) {
  return AppError{code, std::move(message), status, std::nullopt};
}

std::optional<std::string> read_cached(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::nullopt;
  return bytes;
}

// Visible ASCII and tabs only, else the default.
std::string content_type_of(const api::HttpAnswer& answer) {
  const auto value = base::http::find_header(answer.headers, "content-type");
  if (!value)
    return "image/png";
  for (const char c : *value)
    if (c != '\t' && (c < 0x20 || c > 0x7e))
      return "image/png";
  return std::string(*value);
}

void write_cache(ImageKind kind, std::string_view stored, std::string_view bytes) {
  const auto path = image_cache_path(kind, stored);
  if (!path)
    return;
  const std::string_view label = info(kind).label;
  if (auto created = environment::create_app_dir_all(path->parent_path()); !created) {
    base::log::warn(kImagesTarget, "{} cache: failed to create {}: {}", label,
                    path->parent_path().string(), created.error().message());
    return;
  }
  // A concurrent hit never reads a partly written file.
  if (auto written = environment::atomic_write(*path, bytes); !written)
    base::log::warn(kImagesTarget, "{} cache: failed to write {}: {}", label, path->string(),
                    written.error().message());
}

} // namespace

std::optional<std::string_view> object_key(ImageKind kind, std::string_view stored) {
  const auto at = stored.find(info(kind).key_prefix);
  if (at == std::string_view::npos)
    return std::nullopt;
  return stored.substr(at);
}

std::optional<std::filesystem::path> image_cache_path(ImageKind kind, std::string_view stored) {
  const auto key = object_key(kind, stored);
  if (!key)
    return std::nullopt;
  std::string name(*key);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
      c = '_';
  }
  auto home = environment::app_home_dir();
  if (!home)
    return std::nullopt;
  return *home / std::string(info(kind).cache_dir) / name;
}

std::expected<std::string, AppError> fetch_project_image(const api::ApiClient& api, ImageKind kind,
                                                         std::string_view stored) {
  if (const auto path = image_cache_path(kind, stored)) {
    if (auto bytes = read_cached(*path)) {
      const auto type = image_mime_type_for_path(path->filename().string());
      return data_url(type ? type->mime_type : std::string_view("image/png"), *bytes);
    }
  }
  auto credentials = api::require_credentials();
  if (!credentials)
    return std::unexpected(std::move(credentials.error()));
  const ImageKindInfo& kind_info = info(kind);
  const auto key = object_key(kind, stored);
  if (!key)
    return std::unexpected(
        app_error(ErrorCode::ValidationError, fmt::format("Invalid {} URL: missing {} prefix",
                                                          kind_info.label, kind_info.key_prefix)));

  const auto client = api::build_http_client();
  base::http::Request ask;
  ask.url = fmt::format("{}{}?key={}", api.origin(), kind_info.download_path,
                        base::http::percent_encode_component(*key));
  ask.headers.emplace_back("Authorization", "Bearer " + credentials->access_token, true);
  auto asked = api::send_request(client, ask);
  if (!asked)
    return std::unexpected(
        app_error(ErrorCode::NetworkError, fmt::format("Failed to request {} URL: {}",
                                                       kind_info.label, asked.error().message())));
  if (!asked->success())
    return std::unexpected(app_error(ErrorCode::ApiError,
                                     fmt::format("{} URL request failed: {}", kind_info.label,
                                                 api::status_with_reason(asked->status)),
                                     asked->status));
  if (!asked->body)
    return std::unexpected(
        app_error(ErrorCode::ApiError, fmt::format("Failed to parse {} URL response: {}",
                                                   kind_info.label, asked->body.error())));
  auto location = base::codec::read_json<DownloadResponse>(*asked->body);
  if (!location)
    return std::unexpected(
        app_error(ErrorCode::ApiError, fmt::format("Failed to parse {} URL response: {}",
                                                   kind_info.label, location.error().message())));

  const std::string failed_download = fmt::format("Failed to download {}: ", kind_info.label);
  if (auto checked = check_transfer_url(location->url); !checked)
    return std::unexpected(app_error(ErrorCode::NetworkError, failed_download + checked.error()));
  base::http::Request download;
  download.url = location->url;
  auto image = api::send_request(client, download);
  if (!image)
    return std::unexpected(
        app_error(ErrorCode::NetworkError, failed_download + image.error().message()));
  if (!image->success())
    return std::unexpected(app_error(ErrorCode::ApiError,
                                     fmt::format("{} download failed: {}", kind_info.label,
                                                 api::status_with_reason(image->status)),
                                     image->status));
  const std::string mime = content_type_of(*image);
  if (!image->body)
    return std::unexpected(
        app_error(ErrorCode::NetworkError, fmt::format("Failed to read {} image: {}",
                                                       kind_info.label, image->body.error())));
  write_cache(kind, stored, *image->body);
  return data_url(mime, *image->body);
}

} // namespace desktop::projects::images
