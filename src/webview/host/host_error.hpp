// Why a host could not start or could not make its windows, and why a window operation failed.
#pragma once

#include "base/error/error_family.hpp"

#include <string>

namespace webview {

// The display the host needs is not there.
struct NoDisplay {
  std::string message() const { return "cannot start GTK: no display"; }
};

// Two windows of the configuration share a label.
struct DuplicateWindowLabel {
  std::string label;
  std::string message() const { return "a window labelled '" + label + "' already exists"; }
};

using HostError = base::ErrorFamily<NoDisplay, DuplicateWindowLabel>;

// The native window was destroyed while the application still held it.
struct WindowGone {
  std::string message() const { return "the window no longer exists"; }
};

using WindowError = base::ErrorFamily<WindowGone>;

} // namespace webview
