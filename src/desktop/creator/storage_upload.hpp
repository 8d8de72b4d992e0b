// The upload of a packed release archive to an S3-compatible storage entry of a creator: a
// presigned target from the cloud service, then the archive streamed from disk in one PUT with
// the headers the store's signature covers, reporting its progress as it goes.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>

#include "base/codec/descriptor.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/organizations.hpp"

namespace desktop::creator {

// The cloud service's answer to a presign request.
struct StoragePresignResponse {
  std::string upload_url;
  std::string public_url;
  std::string bucket;
  std::string key;
  std::string content_type;
  std::uint64_t expires_in_seconds = 0;
  std::map<std::string, std::string> required_headers;
};

const base::codec::RecordDesc& describe(base::codec::Tag<StoragePresignResponse>);

// The least number of newly sent bytes between two progress reports of an upload.
inline constexpr std::uint64_t kUploadProgressEmitEvery = 1048576;

// Told of an upload's progress: bytes sent so far and the archive's size.
using UploadProgress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

// Bytes of the archive handed to the HTTP client at most per read.
inline constexpr std::size_t kUploadReadChunk = 4096;

// /v1/storage/{storageId}/upload?filename={}&contentType=application%2Fzip, each value
// percent-encoded.
std::string presign_path(std::string_view storage_id, std::string_view filename);

std::expected<UploadResult, AppError> upload_to_storage(const api::ApiClient& api,
                                                        const UploadProgress& progress,
                                                        const std::string& storage_id,
                                                        const std::string& archive_path,
                                                        const std::string& filename);

} // namespace desktop::creator
