// One run of the command-line client, from its words to its exit status: the general help,
// `help <command>`, `completion`, or a command run through the running program's remote API.
#pragma once

#include <string>
#include <vector>

namespace programs::cli {

// `words` are the arguments after the program's name. Writes to standard output and error.
int run_client(const std::vector<std::string>& words);

} // namespace programs::cli
