// Desktop entry files (the freedesktop.org ".desktop" format) as the program writes them for
// itself: start at login and the handler of its URL scheme.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop {

struct DesktopEntry {
  std::string name;
  std::string comment;
  // The program and its arguments, each quoted as the format asks.
  std::vector<std::string> exec;
  // A field code written unquoted after the arguments ("%u": the URL the entry is opened with).
  std::optional<std::string> field_code;
  std::vector<std::string> mime_types;
  bool no_display = false;
};

// The "[Desktop Entry]" group of an application entry, line by line.
std::string render_desktop_entry(const DesktopEntry& entry);

// One argument of an Exec line: double-quoted with `"`, `` ` ``, `$` and `\` escaped when it
// holds a reserved character, "%" doubled; then escaped as the value of a string key.
std::string exec_argument(std::string_view argument);

// A value of a string key: backslash, line breaks and tabs escaped.
std::string string_value(std::string_view value);

// Whether `name` can name a desktop entry file: not empty, no "/", not "." or "..".
bool valid_entry_name(std::string_view name);

} // namespace platform::desktop
