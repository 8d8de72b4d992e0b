#include "zel/core/registry/access_token_policy.hpp"

#include "base/http/origin.hpp"

namespace zel::core {

bool access_token_allowed(std::string_view registry_url, std::string_view cloud_api_origin) {
  const auto registry = base::http::origin_of(registry_url);
  const auto cloud = base::http::origin_of(cloud_api_origin);
  if (!registry || !cloud || *registry != *cloud)
    return false;
  return registry->scheme == "https" || base::http::is_loopback_host(registry->host);
}

} // namespace zel::core
