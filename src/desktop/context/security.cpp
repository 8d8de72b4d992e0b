#include "desktop/context/security.hpp"

#include "desktop/context/identity.hpp"

namespace desktop::context {

std::string content_security_policy() {
  std::string policy = "default-src 'self'; img-src 'self' data: https:; style-src 'self' "
                       "'unsafe-inline'; font-src 'self' data:; connect-src 'self' ";
  // The front-end's development server, only where a development run may use it: a release
  // build's pages have no business talking to whatever listens on those local ports.
  if (kDevServerInPolicy)
    policy += "http://localhost:3030 ws://localhost:3031 ";
  return policy + std::string(kCloudApiOrigin);
}

webview::SecurityConfig security_config() {
  webview::SecurityConfig security;
  security.csp = content_security_policy();
  return security;
}

} // namespace desktop::context
