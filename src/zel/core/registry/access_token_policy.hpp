// Where the signed-in account's access token may be sent. A project's own registry list can
// name any server, so the token goes only to the cloud service's own registry.
#pragma once

#include <string_view>

namespace zel::core {

// True when the registry's URL has the origin (scheme, host, port) of the cloud service's API,
// and is https or reaches a loopback host.
bool access_token_allowed(std::string_view registry_url, std::string_view cloud_api_origin);

} // namespace zel::core
