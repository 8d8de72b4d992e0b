// Turning a project's stored banner or splash value into a `data:` URL the page can show: from
// the local image cache when it holds the object, else through a download address the cloud
// service hands out, then kept in the cache for good.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/projects/images/image_kind.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::projects::images {

inline constexpr std::string_view kImagesTarget =
    "brackenfold_desktop_lib::commands::project::images";

// The stored value from the kind's key prefix on; none without the prefix.
std::optional<std::string_view> object_key(ImageKind kind, std::string_view stored);

// ~/.brackenfold/<cache folder>/<key as one file name>: every character that cannot stand in
// one path segment ("/", "\", NUL and the like) becomes "_". None without a key or a home.
std::optional<std::filesystem::path> image_cache_path(ImageKind kind, std::string_view stored);

// The cloud service's origin is the api client's; the download itself is sent once, without
// retries or token renewal.
std::expected<std::string, AppError> fetch_project_image(const api::ApiClient& api, ImageKind kind,
                                                         std::string_view stored);

} // namespace desktop::projects::images
