// The server's log: standard error, since standard output carries nothing but the protocol.
// Claude Code keeps what a server writes there in its own MCP log.
#pragma once

#include <string_view>

namespace programs::mcp {

// One line, prefixed with the program's name. Never given a token.
void log_line(std::string_view text);

} // namespace programs::mcp
