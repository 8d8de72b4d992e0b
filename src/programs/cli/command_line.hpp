// A command's own part of the command line, `<command> --name value ...`, read with the
// argument types of the command's schema into the argument object that /v1/invoke takes.
#pragma once

#include "programs/cli/command_schema.hpp"
#include "programs/cli/token_options.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace programs::cli {

struct CommandLine {
  // The argument object: --args first, then each named option on top of it.
  nlohmann::json args = nlohmann::json::object();
  TokenOptions token;
  // -h or --help: the command's help instead of a run.
  bool help = false;
};

// What was wrong with the words, said for the person who typed them.
struct UsageError {
  std::string detail;
  std::string message() const { return detail; }
};

// Reads the whole of standard input, for `--args -`; the error says why it could not.
using StandardInputReader = std::function<std::expected<std::string, std::string>()>;

// Reads the words after the command's name.
std::expected<CommandLine, UsageError> read_command_line(const CommandSchema& command,
                                                         const std::vector<std::string>& words,
                                                         const StandardInputReader& read_input);

// The option that carries the whole argument object: --args, or --args-json where the command
// has an argument of its own named `args`.
std::string whole_arguments_option(const CommandSchema& command);

} // namespace programs::cli
