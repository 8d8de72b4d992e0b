// The project's splash image kept beside the project (`splash.<ext>` and `.splash_url`), so
// that Houdini shows it while it starts; downloaded again only when the project's splash
// address changed.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/api/api_client.hpp"

namespace desktop::launch {

inline constexpr std::string_view kImageCacheTarget = "brackenfold_desktop_lib::utils::image_cache";

// The cached image's path, or the message of what stopped the download. A failure never ends
// a launch: it starts without a splash.
std::expected<std::filesystem::path, std::string>
cache_splash_image(const api::ApiClient& api, const std::filesystem::path& project_dir,
                   std::string_view splash_url);

} // namespace desktop::launch
