// What the application's pages may load and connect to.
#pragma once

#include "webview/app/config.hpp"

#include <string>

namespace desktop::context {

// Whether the policy lets pages reach the front-end development server: debug builds only.
#ifdef NDEBUG
inline constexpr bool kDevServerInPolicy = false;
#else
inline constexpr bool kDevServerInPolicy = true;
#endif

// Five directives: default, image, style, font and connect sources.
std::string content_security_policy();

webview::SecurityConfig security_config();

} // namespace desktop::context
