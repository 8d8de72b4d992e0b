// Bash completion of command and argument names. The script that `completion bash` prints
// asks the client itself for the words at each completion (`completion words [COMMAND]`), so
// that it offers what the running program has.
#pragma once

#include "programs/cli/command_schema.hpp"

#include <string>
#include <vector>

namespace programs::cli {

std::string bash_completion_script();

// The words that may follow: without a command, the command names and the client's own
// commands; with one, its options.
std::vector<std::string> completion_words(const CommandCatalogue& catalogue,
                                          const std::string* command);

} // namespace programs::cli
