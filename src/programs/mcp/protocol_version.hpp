// The Model Context Protocol versions this server speaks, and the choice of one for a client.
#pragma once

#include <array>
#include <string_view>

namespace programs::mcp {

// Newest first.
inline constexpr std::array<std::string_view, 4> kProtocolVersions = {"2025-11-25", "2025-06-18",
                                                                      "2025-03-26", "2024-11-05"};

// The client's version when this server speaks it, otherwise this server's newest: the client
// then decides whether it can go on.
std::string_view negotiate_protocol_version(std::string_view requested);

} // namespace programs::mcp
