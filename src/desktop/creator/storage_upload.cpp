#include "desktop/creator/storage_upload.hpp"

#include <atomic>
#include <filesystem>

#include <fmt/format.h>

#include "base/codec/codec.hpp"
#include "base/http/url_encode.hpp"
#include "base/log/log.hpp"
#include "desktop/api/http.hpp"
#include "desktop/api/json_response.hpp"
#include "platform/fs/file.hpp"
#include "platform/os_error.hpp"

namespace desktop::creator {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<StoragePresignResponse>) {
  using R = StoragePresignResponse;
  static const RecordDesc desc =
      base::codec::record<R>("StoragePresignResponse",
                             {
                                 field<&R::upload_url>("uploadUrl"),
                                 field<&R::public_url>("publicUrl"),
                                 field<&R::bucket>("bucket"),
                                 field<&R::key>("key"),
                                 field<&R::content_type>("contentType"),
                                 field<&R::expires_in_seconds>("expiresInSeconds"),
                                 field<&R::required_headers>("requiredHeaders").defaulted(),
                             },
                             "brackenfold_desktop_lib::commands::organizations");
  return desc;
}

namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::organizations";
// Without a whole-request limit, so that a large archive may take as long as it needs; an
// upload that stalls this long fails.
constexpr std::chrono::seconds kStallLimit{60};

AppError filesystem_error(std::string_view what, const std::error_code& error) {
  return AppError{ErrorCode::FilesystemError,
                  fmt::format("{}: {}", what, platform::os_error_text(error)), std::nullopt};
}

// The archive as the PUT's body: read from the open file in pieces of at most 4096 bytes,
// counting what was handed over and reporting it at least a MiB apart and at the end.
class ProgressBodyStream {
public:
  ProgressBodyStream(platform::UniqueFd file, std::uint64_t total, const UploadProgress& progress)
      : file_(std::move(file)), total_(total), progress_(progress) {}

  std::expected<std::size_t, std::string> read(std::span<char> buffer) {
    if (!file_)
      return 0;
    auto n = platform::fs::read_some(file_.get(), buffer.data(),
                                     std::min(buffer.size(), kUploadReadChunk));
    if (!n)
      return std::unexpected(platform::os_error_text(n.error()));
    if (*n == 0) {
      file_.reset();
      return 0;
    }
    const std::uint64_t sent = sent_.fetch_add(*n) + *n;
    if (sent - last_emitted_.load() >= kUploadProgressEmitEvery || sent == total_) {
      last_emitted_.store(sent);
      if (progress_)
        progress_(sent, total_);
    }
    return *n;
  }

private:
  platform::UniqueFd file_;
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<std::uint64_t> last_emitted_{0};
  std::uint64_t total_;
  UploadProgress progress_;
};

AppError status_failure(int status, std::uint64_t size, const std::string& body) {
  if (status == 413)
    return AppError{ErrorCode::PayloadTooLarge,
                    fmt::format("Storage rejected the upload as too large: {}", body),
                    static_cast<std::uint16_t>(status), PayloadTooLargeDetails{size, std::nullopt}};
  if (status == 403)
    return AppError{ErrorCode::ApiError,
                    "Upload URL rejected — it may have expired or the signature is invalid. Retry "
                    "the release.",
                    static_cast<std::uint16_t>(status), std::nullopt};
  return AppError{ErrorCode::ApiError,
                  fmt::format("Upload failed ({}): {}", api::status_with_reason(status), body),
                  static_cast<std::uint16_t>(status), std::nullopt};
}

} // namespace

std::string presign_path(std::string_view storage_id, std::string_view filename) {
  return fmt::format("/v1/storage/{}/upload?filename={}&contentType={}",
                     base::http::percent_encode_component(storage_id),
                     base::http::percent_encode_component(filename),
                     base::http::percent_encode_component("application/zip"));
}

std::expected<UploadResult, AppError> upload_to_storage(const api::ApiClient& api,
                                                        const UploadProgress& progress,
                                                        const std::string& storage_id,
                                                        const std::string& archive_path,
                                                        const std::string& filename) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(archive_path, ec);
  if (ec)
    return std::unexpected(filesystem_error("Failed to stat archive", ec));
  base::log::info(kTarget,
                  "Requesting presigned upload URL: storage_id={}, filename={}, size={} bytes",
                  storage_id, filename, size);

  const std::string path = presign_path(storage_id, filename);
  auto answer = api::send_authed_text(api, api::Method::Post, path, "{}");
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  auto presign = api::read_json_response<StoragePresignResponse>(*answer, api::Method::Post, path);
  if (!presign)
    return std::unexpected(std::move(presign.error()));
  base::log::debug(
      kTarget, "Presign received: bucket={}, key={}, contentType={}, expiresInSeconds={}",
      presign->bucket, presign->key, presign->content_type, presign->expires_in_seconds);

  auto file = platform::fs::open_read(archive_path);
  if (!file)
    return std::unexpected(filesystem_error("Failed to open archive", file.error()));

  base::http::Request put;
  put.method = "PUT";
  put.url = presign->upload_url;
  put.headers.emplace_back("Content-Length", std::to_string(size));
  for (const auto& [name, value] : presign->required_headers)
    put.headers.emplace_back(name, value);
  put.body_stream = base::http::BodyStream{
      size, [stream = std::make_shared<ProgressBodyStream>(std::move(*file), size, progress)](
                std::span<char> buffer) { return stream->read(buffer); }};
  put.stall_timeout = kStallLimit;

  // The client refuses a URL that is not http or https, and a header that would break the
  // request, before it connects.
  auto sent = api::send_request(api.http(), put);
  if (!sent)
    return std::unexpected(
        AppError{ErrorCode::NetworkError,
                 fmt::format("Upload transport error: {}", sent.error().message()), std::nullopt});
  if (sent->success()) {
    if (progress)
      progress(size, size);
    base::log::info(kTarget, "Presigned upload complete: bucket={}, key={}, publicUrl={}",
                    presign->bucket, presign->key, presign->public_url);
    return UploadResult{presign->public_url, presign->bucket, presign->key,
                        std::nullopt,        std::nullopt,    std::nullopt};
  }
  const std::string body = api::answer_text(*sent).value_or("");
  base::log::error(kTarget, "Presigned upload failed: status={}, size={} bytes, body={}",
                   sent->status, size, body);
  return std::unexpected(status_failure(sent->status, size, body));
}

} // namespace desktop::creator
