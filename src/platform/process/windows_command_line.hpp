// Windows command lines: a program and its arguments become one text that the child splits
// back, by the C runtime's rules, or by the command interpreter's for batch files. Pure
// functions, so the Windows forms are checked on every host.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One argument as the C runtime splits it back: unchanged when it is not empty and holds no
// blank, tab, line break or double quote; otherwise in double quotes, with quotes escaped
// and the backslashes before them (and before the closing quote) doubled.
std::string quote_windows_argument(std::string_view argument);

// The program and every argument quoted and joined by blanks.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

// The command line that runs a .bat or .cmd file through the command interpreter `cmd_exe`,
// with arguments quoted so that the interpreter passes them on as written (no expansion of
// %NAME%, no command separators). An argument holding a NUL, a carriage return or a line feed
// cannot be passed to a batch file.
struct InvalidBatchArgument {
  std::string message() const { return "batch file arguments are invalid"; }
};

std::expected<std::string, InvalidBatchArgument>
windows_batch_command_line(std::string_view cmd_exe, std::string_view batch_file,
                           const std::vector<std::string>& args);

} // namespace platform
