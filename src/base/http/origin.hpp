// The origin of an http or https URL (scheme, host, port), for deciding where a credential
// may go, and whether a host is this machine's loopback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base::http {

struct Origin {
  std::string scheme;     // "http" or "https", lower case
  std::string host;       // lower case; an IPv6 address without brackets
  std::uint16_t port = 0; // the scheme's default when the URL names none

  friend bool operator==(const Origin&, const Origin&) = default;
};

// The origin of an absolute http or https URL with a host; none for anything else.
std::optional<Origin> origin_of(std::string_view url);

// "localhost", an IPv4 address in 127.0.0.0/8, or the IPv6 address ::1.
bool is_loopback_host(std::string_view host);

} // namespace base::http
