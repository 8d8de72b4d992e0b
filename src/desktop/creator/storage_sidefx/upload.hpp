// Publishing a packed package archive to a SideFX package-hosting storage entry: the archive
// checked and rebuilt for hosting, digested and signed, a SideFX access token from the cloud
// service, the package name reserved, then the rebuilt archive sent in 640 KiB chunks, resuming
// where an earlier upload of the same bytes broke off.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "base/codec/descriptor.hpp"
#include "desktop/api/api_client.hpp"
#include "desktop/creator/storage_upload.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/organizations.hpp"

namespace desktop::creator::storage_sidefx {

inline constexpr std::size_t kSidefxUploadChunkSize = 655360;
inline constexpr std::string_view kSidefxClientVersion = "0.5.2";

// The cloud service's answer to a SideFX token request.
struct SidefxTokenResponse {
  std::string access_token;
};

const base::codec::RecordDesc& describe(base::codec::Tag<SidefxTokenResponse>);

// The text after the last "/" of a package name (the whole name without one).
std::string package_slug(std::string_view package_name);

std::expected<UploadResult, AppError> upload_to_sidefx_storage(const api::ApiClient& api,
                                                               const UploadProgress& progress,
                                                               const std::string& storage_id,
                                                               const std::string& archive_path,
                                                               const std::string& package_name);

} // namespace desktop::creator::storage_sidefx
