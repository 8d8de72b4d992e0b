// A script's command line with extra arguments appended, each quoted for the shell that runs
// the line on the host: double quotes for the Windows command interpreter, POSIX single quotes
// elsewhere, so that no argument can become shell syntax.
#pragma once

#include "platform/host.hpp"

#include <span>
#include <string>
#include <string_view>

namespace zel::core {

// The command unchanged, then per argument a blank and the quoted argument. Windows: inside
// double quotes, each '"' becomes '\"' (backslashes stay as they are). Elsewhere: inside single
// quotes, each '\'' becomes '\'\\'\''. An empty argument is an empty pair of quotes.
std::string join_command_line(std::string_view command, std::span<const std::string> args,
                              const platform::HostFacts& host = platform::host());

} // namespace zel::core
