// The application's identity and the build-time addresses its configuration names.
#pragma once

#include "base/endpoints/endpoints.hpp"

#include <string_view>

namespace desktop::context {

inline constexpr std::string_view kProductName = "Brackenfold Desktop";
inline constexpr std::string_view kVersion = "0.49.3";
inline constexpr std::string_view kIdentifier = "com.brackenfold.desktop";
inline constexpr std::string_view kAuthors = "Brackenfold Team";
inline constexpr std::string_view kDescription = "Brackenfold Desktop Launcher";
inline constexpr std::string_view kPackageName = "brackenfold-desktop";

// The application's own folder in the user's home folder.
inline constexpr std::string_view kAppHomeDirName = ".brackenfold";

// The documentation site's start page, opened from the tray; its change log is "/changelog".
inline constexpr std::string_view kDocsSiteUrl = "https://docs.brackenfold.com";

// Origin of the cloud service's API as built: scheme and host, no path, no trailing "/".
inline constexpr std::string_view kCloudApiOrigin = base::endpoints::kCloudApiOrigin;

} // namespace desktop::context
