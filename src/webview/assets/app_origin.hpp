// The origin the application's own pages are served from: a secure, CORS-enabled custom
// scheme over the embedded front-end.
#pragma once

#include <string_view>

namespace webview {

inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

// Whether a URL belongs to the application's own origin.
inline bool is_app_url(std::string_view url) {
  return url.starts_with(kAppOrigin) &&
         (url.size() == kAppOrigin.size() || url[kAppOrigin.size()] == '/');
}

} // namespace webview
