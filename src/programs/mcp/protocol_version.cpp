#include "programs/mcp/protocol_version.hpp"

#include <algorithm>

namespace programs::mcp {

std::string_view negotiate_protocol_version(std::string_view requested) {
  const auto spoken = std::ranges::find(kProtocolVersions, requested);
  return spoken != kProtocolVersions.end() ? *spoken : kProtocolVersions.front();
}

} // namespace programs::mcp
