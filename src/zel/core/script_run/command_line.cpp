#include "zel/core/script_run/command_line.hpp"

namespace zel::core {
namespace {

void append_windows_quoted(std::string& out, std::string_view arg) {
  out += '"';
  for (char c : arg) {
    if (c == '"')
      out += '\\';
    out += c;
  }
  out += '"';
}

void append_posix_quoted(std::string& out, std::string_view arg) {
  out += '\'';
  for (char c : arg) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
}

} // namespace

std::string join_command_line(std::string_view command, std::span<const std::string> args,
                              const platform::HostFacts& host) {
  std::string line(command);
  for (const std::string& arg : args) {
    line += ' ';
    if (host.os == platform::OsFamily::Windows)
      append_windows_quoted(line, arg);
    else
      append_posix_quoted(line, arg);
  }
  return line;
}

} // namespace zel::core
