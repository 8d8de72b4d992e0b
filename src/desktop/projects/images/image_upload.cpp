#include "desktop/projects/images/image_upload.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/crypto/base64.hpp"
#include "base/text/utf8.hpp"
#include "desktop/api/http.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/records/presign.hpp"
#include "platform/fs/read_whole_file.hpp"

namespace desktop::projects::images {
namespace {

AppError app_error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt, std::nullopt};
}

} // namespace

std::expected<void, std::string> check_transfer_url(std::string_view url) {
  const auto colon = url.find(':');
  std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  if (scheme == "http" || scheme == "https")
    return {};
  return std::unexpected(fmt::format("unsupported URL scheme '{}' (only http and https)",
                                     scheme.empty() ? std::string("none") : scheme));
}

std::expected<std::string, AppError>
upload_image_from_path(const api::ApiClient& api, ImageKind kind, std::string_view file_path) {
  const std::filesystem::path path{std::string(file_path)};
  std::error_code error;
  (void)std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(path, error))
    return std::unexpected(app_error(ErrorCode::ValidationError, "File not found"));
  const std::string last = path.filename().string();
  const std::string file_name = !last.empty() && base::text::is_valid_utf8(last)
                                    ? last
                                    : std::string(info(kind).default_file_name);
  auto type = image_mime_type_for_path(file_name);
  if (!type)
    return std::unexpected(std::move(type.error()));
  // A folder opens but does not read: it fails here with the system's "Is a directory".
  auto bytes = platform::fs::read_whole_file(path);
  if (!bytes)
    return std::unexpected(
        app_error(ErrorCode::FilesystemError, "Failed to read file: " + bytes.error().message()));
  return upload_project_image(api, kind, file_name, std::move(*bytes), *type);
}

std::expected<std::string, AppError> upload_image_from_base64(const api::ApiClient& api,
                                                              ImageKind kind,
                                                              std::string_view file_name,
                                                              std::string_view base64) {
  auto type = image_mime_type_for_path(file_name);
  if (!type)
    return std::unexpected(std::move(type.error()));
  auto bytes = base::crypto::base64_decode(base64);
  if (!bytes)
    return std::unexpected(app_error(ErrorCode::ValidationError,
                                     "Invalid base64 payload: the text is not padded standard "
                                     "Base64 without line breaks"));
  return upload_project_image(api, kind, file_name, std::string(bytes->begin(), bytes->end()),
                              *type);
}

std::expected<std::string, AppError> upload_project_image(const api::ApiClient& api, ImageKind kind,
                                                          std::string_view file_name,
                                                          std::string bytes, ImageType type) {
  const ImageKindInfo& kind_info = info(kind);
  auto fitted = fit_image(bytes, type.format, kind_info.box);
  if (!fitted) {
    if (fitted.error().kind == ImageError::Kind::Decode)
      return std::unexpected(app_error(ErrorCode::ValidationError,
                                       "Failed to decode image: " + fitted.error().detail));
    return std::unexpected(app_error(ErrorCode::InternalError,
                                     "Failed to encode resized image: " + fitted.error().detail));
  }
  if (fitted->size() > kMaxUploadBytes)
    return std::unexpected(app_error(ErrorCode::ValidationError, "Image must be 5MB or smaller"));

  auto presigned = api::api_post<PresignResponse>(
      api, kind_info.presign_path,
      PresignRequest{std::string(type.mime_type), std::string(file_name)});
  if (!presigned)
    return std::unexpected(std::move(presigned.error()));

  // The address and headers come from the service: only http(s) is followed (redirects too),
  // and a header that could break the request is refused by the client.
  const std::string failed_upload = fmt::format("Failed to upload {}: ", kind_info.label);
  if (auto checked = check_transfer_url(presigned->upload.url); !checked)
    return std::unexpected(app_error(ErrorCode::NetworkError, failed_upload + checked.error()));
  base::http::Request request;
  request.method = "PUT";
  request.url = presigned->upload.url;
  request.headers.emplace_back("Content-Type", std::string(type.mime_type));
  for (const auto& [name, value] : presigned->upload.required_headers)
    request.headers.emplace_back(name, value);
  request.body = std::move(*fitted);
  auto answer = api::send_request(api::build_http_client(), request);
  if (!answer)
    return std::unexpected(
        app_error(ErrorCode::NetworkError, failed_upload + answer.error().message()));
  if (!answer->success()) {
    const std::string status = api::status_with_reason(answer->status);
    auto text = api::answer_text(*answer);
    if (!text)
      return std::unexpected(app_error(ErrorCode::NetworkError,
                                       fmt::format("{} upload failed (HTTP {}), couldn't read "
                                                   "body: {}",
                                                   kind_info.label, status, text.error())));
    return std::unexpected(
        app_error(ErrorCode::NetworkError,
                  fmt::format("{} upload failed (HTTP {}): {}", kind_info.label, status, *text)));
  }
  return presigned->public_url;
}

} // namespace desktop::projects::images
