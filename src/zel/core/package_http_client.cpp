#include "zel/core/package_http_client.hpp"

namespace zel::core {

base::http::ClientOptions package_http_client(std::chrono::seconds timeout) {
  base::http::ClientOptions options;
  options.user_agent = std::string(kPackageUserAgent);
  options.timeout = timeout;
  return options;
}

} // namespace zel::core
