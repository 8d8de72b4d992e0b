#include "base/endpoints/endpoints.hpp"

#include "platform/host.hpp"

#include <cstdlib>

namespace base::endpoints {
namespace {

std::string setting(std::string_view built_in, std::string_view variable) {
#ifdef BF_ENDPOINT_OVERRIDES
  if (const char* value = std::getenv(std::string(variable).c_str()); value && *value)
    return value;
#else
  (void)variable;
#endif
  return std::string(built_in);
}

} // namespace

std::string cloud_api_origin() {
  return setting(kCloudApiOrigin, kCloudApiOriginVariable);
}

std::string uv_release_origin() {
  return setting(kUvReleaseOrigin, kUvReleaseOriginVariable);
}

std::string sidefx_base_url() {
  return setting(kSidefxBaseUrl, kSidefxBaseUrlVariable);
}

std::string cloud_registry_url() {
  return cloud_api_origin() + "/v1/registry";
}

std::string houdini_install_root() {
  return setting(platform::host().houdini_install_root, kHoudiniInstallRootVariable);
}

std::string sidefx_launcher_cli() {
  return setting(platform::host().sidefx_launcher_cli, kSidefxLauncherCliVariable);
}

std::uint16_t remote_api_port(std::uint16_t fixed) {
  const std::string text = setting(std::to_string(fixed), kRemoteApiPortVariable);
  unsigned long port = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || port > 65535)
      return fixed;
    port = port * 10 + static_cast<unsigned long>(c - '0');
  }
  return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : fixed;
}

} // namespace base::endpoints
