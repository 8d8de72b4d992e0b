// What can go wrong while the program registers itself with the desktop: files written into
// the user's XDG folders, and the desktop's own helper tools.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

namespace platform::desktop {

struct NoUserFolder {
  std::string message() const;
};

struct FileFailure {
  // What was being done, as a verb phrase ("write", "remove").
  std::string action;
  std::filesystem::path path;
  std::error_code code;
  std::string message() const;
};

struct ToolMissing {
  std::string tool;
  std::string message() const;
};

struct ToolFailed {
  std::string tool;
  // The exit code, or the negated signal number.
  int code = 0;
  std::string output;
  std::string message() const;
};

struct DesktopError {
  std::variant<NoUserFolder, FileFailure, ToolMissing, ToolFailed> kind;
  std::string message() const;
};

} // namespace platform::desktop
