#include "platform/desktop/desktop_entry.hpp"

namespace platform::desktop {
namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

} // namespace

std::string string_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case ' ': out += i == 0 ? "\\s" : " "; break;
    default: out.push_back(c);
    }
  }
  return out;
}

std::string exec_argument(std::string_view argument) {
  std::string quoted;
  const bool needs_quotes =
      argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (needs_quotes)
    quoted.push_back('"');
  for (const char c : argument) {
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\'))
      quoted.push_back('\\');
    if (c == '%')
      quoted.push_back('%');
    quoted.push_back(c);
  }
  if (needs_quotes)
    quoted.push_back('"');
  // The string escapes apply to the whole value before the quoting is read.
  std::string out;
  for (const char c : quoted) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: out.push_back(c);
    }
  }
  return out;
}

bool valid_entry_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\n\r") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string render_desktop_entry(const DesktopEntry& entry) {
  std::string exec;
  for (const auto& argument : entry.exec) {
    if (!exec.empty())
      exec.push_back(' ');
    exec += exec_argument(argument);
  }
  if (entry.field_code)
    exec += (exec.empty() ? "" : " ") + *entry.field_code;
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + string_value(entry.name) + "\n";
  if (!entry.comment.empty())
    text += "Comment=" + string_value(entry.comment) + "\n";
  text += "Exec=" + exec + "\n";
  text += "Terminal=false\n";
  if (entry.no_display)
    text += "NoDisplay=true\n";
  if (!entry.mime_types.empty()) {
    text += "MimeType=";
    for (const auto& type : entry.mime_types)
      text += string_value(type) + ";";
    text += "\n";
  }
  return text;
}

} // namespace platform::desktop
