// Package command lines as text: the tokeniser with its quoting and $NAME expansion, the
// choice between starting the program directly and handing the line to the shell, the
// shell's form of the line on each host, and the program and arguments that start a line.
#pragma once

#include "base/error/error_family.hpp"
#include "platform/host.hpp"
#include <map>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zel::core {

// The value of `name` in `variables`; else this process's own environment variable (a value
// that is not valid UTF-8 counts as unset); else the empty text.
std::string lookup_var(std::string_view name, const std::map<std::string, std::string>& variables);

// The line holds a shell character outside quotes and goes to the shell whole.
struct ShellRoute {
  // "unquoted shell metacharacter '{}' in source"
  std::string reason;
};

using Tokenized = std::variant<std::vector<std::string>, ShellRoute>;

// Why a line does not split into arguments.
struct UnterminatedSingleQuote {
  std::string message() const { return "unterminated single-quoted string"; }
};
struct UnterminatedDoubleQuote {
  std::string message() const { return "unterminated double-quoted string"; }
};
struct TrailingBackslash {
  std::string message() const { return "trailing backslash"; }
};
struct TrailingBackslashInDoubleQuotes {
  std::string message() const { return "trailing backslash inside double-quoted string"; }
};
using TokenizeError = base::ErrorFamily<UnterminatedSingleQuote, UnterminatedDoubleQuote,
                                        TrailingBackslash, TrailingBackslashInDoubleQuotes>;

// Splits the line into arguments: blanks and tabs separate, single quotes are literal, double
// quotes allow $ expansion and backslash escapes, a backslash outside quotes escapes the next
// character, and $NAME / ${NAME} expand through lookup_var without being split again.
std::expected<Tokenized, TokenizeError>
tokenize_command_line(std::string_view source, const std::map<std::string, std::string>& variables);

// The line for the Windows command interpreter: every $NAME and valid ${NAME} becomes %NAME%,
// nothing is looked up, and all else is copied as written.
std::string to_cmd_variables(std::string_view source);

struct ShellCommand {
  std::string program;
  std::vector<std::string> args;
};

// How the host's shell runs the whole line: `cmd /C` with the converted line on Windows,
// `/bin/sh -c` with the line unchanged elsewhere.
ShellCommand shell_command(const platform::HostFacts& host, std::string_view source);

// The program to start for the first argument `program`: absolute paths and bare names as
// they are; other relative paths taken against `working_dir` when that file exists, or, when
// the name has no extension and the host has an executable suffix, with that suffix.
std::filesystem::path
resolve_program(std::string_view program, const std::filesystem::path& working_dir,
                std::string_view executable_suffix,
                const std::function<bool(const std::filesystem::path&)>& is_regular_file);

// The program and arguments that start a command line, and why it goes through the shell
// when it does.
struct CommandPlan {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::optional<std::string> shell_reason;
  std::string written_program; // the line's first word as written (the shell's name when routed)
};

struct EmptyProgramName {
  std::string message() const { return "command parsed to empty program name"; }
};
using CommandPlanError = std::variant<TokenizeError, EmptyProgramName>;

// A line with a shell character outside quotes goes to the host's shell whole; any other is
// tokenised, its first word resolved against `working_dir` (resolve_program) and started
// directly with the rest as arguments.
std::expected<CommandPlan, CommandPlanError>
plan_command_line(std::string_view source, const std::filesystem::path& working_dir,
                  const std::map<std::string, std::string>& variables,
                  const platform::HostFacts& host = platform::host());

} // namespace zel::core
