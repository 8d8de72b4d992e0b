// The base addresses of the outside services the program talks to. They are fixed when the
// program is built; a build made with BF_ENDPOINT_OVERRIDES (the test builds) lets the
// environment replace them, so that tests point them at loopback stand-ins.
#pragma once

#include <string>
#include <string_view>

namespace base::endpoints {

// Origin of the cloud service's API: scheme and host, no path, no trailing "/".
inline constexpr std::string_view kCloudApiOrigin = "https://api.brackenfold.com";
// Replaces kCloudApiOrigin in builds that allow overrides.
inline constexpr std::string_view kCloudApiOriginVariable = "BF_CLOUD_API_ORIGIN";

// The cloud API's origin in effect.
std::string cloud_api_origin();

// Where the uv project publishes its release downloads: scheme and host, no trailing "/".
inline constexpr std::string_view kUvReleaseOrigin = "https://github.com";
// Replaces kUvReleaseOrigin in builds that allow overrides.
inline constexpr std::string_view kUvReleaseOriginVariable = "BF_UV_RELEASE_ORIGIN";

// The uv release origin in effect.
std::string uv_release_origin();

// The cloud service's package registry: the API's origin followed by "/v1/registry".
std::string cloud_registry_url();

} // namespace base::endpoints
