// What the client says about itself and about each command: the general help with the
// command list, a command's help, and the usage line a usage error repeats.
#pragma once

#include "programs/cli/command_schema.hpp"

#include <string>
#include <vector>

namespace programs::cli {

inline constexpr std::string_view kClientName = "brackenfold-desktop-cli";

// The general help. `commands` lists the running program's command names; without them the
// help says why there are none: `why_none` when given (a missing token, say), otherwise that
// the program must run.
std::string general_help(const std::vector<std::string>* commands, std::string_view why_none = {});

// "Usage: brackenfold-desktop-cli <command> --required VALUE [--optional VALUE] ...".
std::string command_usage(const CommandSchema& command);

// The same, broken between its options into lines of at most 80 columns.
std::string wrapped_usage(const CommandSchema& command);

// The command's description, usage and arguments.
std::string command_help(const CommandSchema& command);

// `text` broken into lines of at most `width` columns (longer words stand alone), each line
// started with `indent`.
std::string wrapped(std::string_view text, std::size_t width, std::string_view indent = "");

} // namespace programs::cli
