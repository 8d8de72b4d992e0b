// The settings of the package manager's HTTP clients: its user agent and a time-out for the
// whole of each request. Callers add default headers, then build the client.
#pragma once

#include "base/http/client.hpp"

#include <chrono>
#include <string_view>

namespace zel::core {

inline constexpr std::string_view kPackageUserAgent = "zel/0.31.1";

// Registries pass 30 seconds, archive downloads 300.
base::http::ClientOptions package_http_client(std::chrono::seconds timeout);

} // namespace zel::core
