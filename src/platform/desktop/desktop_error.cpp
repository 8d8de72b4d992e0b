#include "platform/desktop/desktop_error.hpp"

#include "platform/os_error.hpp"

namespace platform::desktop {

std::string NoUserFolder::message() const {
  return "the user's home folder cannot be resolved";
}

std::string FileFailure::message() const {
  return "failed to " + action + " " + path.string() + ": " + os_error_text(code);
}

std::string ToolMissing::message() const {
  return tool + " is not installed";
}

std::string ToolFailed::message() const {
  std::string text = tool + " failed with exit code " + std::to_string(code);
  if (!output.empty())
    text += ": " + output;
  return text;
}

std::string DesktopError::message() const {
  return std::visit([](const auto& k) { return k.message(); }, kind);
}

} // namespace platform::desktop
