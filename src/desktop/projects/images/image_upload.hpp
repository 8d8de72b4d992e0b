// Uploading a project's banner or splash: the image checked and fitted to its box, at most
// 5 MiB, put to the presigned address the cloud service hands out; the result is the public
// address under which the service then keeps it. Nothing is written locally.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/projects/images/image_kind.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::projects::images {

inline constexpr std::uint64_t kMaxUploadBytes = 5 * 1024 * 1024;

// network_error "... unsupported URL scheme ..." for an address that is not http or https.
std::expected<void, std::string> check_transfer_url(std::string_view url);

std::expected<std::string, AppError>
upload_image_from_path(const api::ApiClient& api, ImageKind kind, std::string_view file_path);
std::expected<std::string, AppError> upload_image_from_base64(const api::ApiClient& api,
                                                              ImageKind kind,
                                                              std::string_view file_name,
                                                              std::string_view base64);
std::expected<std::string, AppError> upload_project_image(const api::ApiClient& api, ImageKind kind,
                                                          std::string_view file_name,
                                                          std::string bytes, ImageType type);

} // namespace desktop::projects::images
