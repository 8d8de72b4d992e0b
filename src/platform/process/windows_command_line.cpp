#include "platform/process/windows_command_line.hpp"

namespace platform {

namespace {

bool needs_quotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// Characters the command interpreter treats specially outside quotes.
bool is_interpreter_special(char c) {
  switch (c) {
  case ' ':
  case '\t':
  case '&':
  case '|':
  case '<':
  case '>':
  case '^':
  case '(':
  case ')':
  case '%':
  case '!':
  case ',':
  case ';':
  case '=':
  case '"':
  case '\'':
  case '`': return true;
  default: return false;
  }
}

} // namespace

std::string quote_windows_argument(std::string_view argument) {
  if (!needs_quotes(argument))
    return std::string(argument);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
      out += '"';
    } else {
      out.append(backslashes, '\\');
      out += c;
    }
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  std::string line = quote_windows_argument(program);
  for (const auto& arg : args) {
    line += ' ';
    line += quote_windows_argument(arg);
  }
  return line;
}

std::expected<std::string, InvalidBatchArgument>
windows_batch_command_line(std::string_view cmd_exe, std::string_view batch_file,
                           const std::vector<std::string>& args) {
  // /d skips AutoRun commands, /v:OFF keeps "!" literal, /e:ON is the interpreter's default.
  std::string line = quote_windows_argument(cmd_exe);
  line += " /e:ON /v:OFF /d /c \"";
  line += quote_windows_argument(batch_file);
  for (const auto& arg : args) {
    if (arg.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
      return std::unexpected(InvalidBatchArgument{});
    line += ' ';
    bool quote = arg.empty();
    for (char c : arg)
      quote = quote || is_interpreter_special(c);
    if (quote)
      line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
      } else {
        backslashes = 0;
      }
      if (c == '"') {
        line += "\"\"";
      } else if (c == '%') {
        // The interpreter turns "%%cd:~,%" into a lone "%" that can no longer pair with a
        // later "%" into a variable reference.
        line += "%%cd:~,%";
      } else {
        line += c;
      }
    }
    if (quote) {
      // A backslash before the closing quote would escape it for the batch file's reader.
      line.append(backslashes, '\\');
      line += '"';
    }
  }
  line += '"';
  return line;
}

} // namespace platform
