// The base addresses of the outside services the program talks to, and the places of the
// outside programs it runs. They are fixed when the program is built; a build made with
// BF_ENDPOINT_OVERRIDES (the test builds) lets the environment replace them, so that tests
// point them at loopback stand-ins.
#pragma once

#include <cstdint>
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

// SideFX's web services, home of the package hosting's remote-procedure-call endpoint and of
// the download addresses of hosted packages: HTTPS scheme and host, no trailing "/".
inline constexpr std::string_view kSidefxBaseUrl = "https://www.sidefx.com";
// Replaces kSidefxBaseUrl in builds that allow overrides.
inline constexpr std::string_view kSidefxBaseUrlVariable = "BF_SIDEFX_BASE_URL";

// The SideFX web services' origin in effect.
std::string sidefx_base_url();

// The cloud service's package registry: the API's origin followed by "/v1/registry".
std::string cloud_registry_url();

// Where the SideFX Houdini installs and the SideFX Launcher's command-line installer are looked
// for: the host's places (platform::host()), which builds that allow overrides let the
// environment move, so that tests use a folder and a program of their own.
inline constexpr std::string_view kHoudiniInstallRootVariable = "BF_HOUDINI_INSTALL_ROOT";
inline constexpr std::string_view kSidefxLauncherCliVariable = "BF_SIDEFX_LAUNCHER_CLI";
std::string houdini_install_root();
std::string sidefx_launcher_cli();

// The loopback port of the remote-control API is fixed; builds that allow overrides let the
// environment choose another, so that tests running side by side each have their own.
inline constexpr std::string_view kRemoteApiPortVariable = "BF_REMOTE_API_PORT";
// `fixed`, or the variable's port (1 to 65535) where overrides are allowed.
std::uint16_t remote_api_port(std::uint16_t fixed);

} // namespace base::endpoints
