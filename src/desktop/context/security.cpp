#include "desktop/context/security.hpp"

#include "desktop/context/identity.hpp"

namespace desktop::context {

std::string content_security_policy() {
  return "default-src 'self'; img-src 'self' data: https:; style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; connect-src 'self' http://localhost:3030 ws://localhost:3031 " +
         std::string(kCloudApiOrigin);
}

webview::SecurityConfig security_config() {
  webview::SecurityConfig security;
  security.csp = content_security_policy();
  return security;
}

} // namespace desktop::context
