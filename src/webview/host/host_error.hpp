// Why a host could not start or could not make its windows, and why a window operation failed.
#pragma once

#include "base/error/error_family.hpp"

#include <string>

namespace webview {

// The display the host needs could not be opened, or none is named. The names are those of
// DISPLAY and WAYLAND_DISPLAY, empty when unset: a display that is named but does not answer is
// a different trouble from none being named at all.
struct NoDisplay {
  std::string display;
  std::string wayland_display;
  std::string message() const {
    if (display.empty() && wayland_display.empty())
      return "cannot start GTK: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (wayland_display.empty())
      return "cannot start GTK: cannot open display " + display;
    if (display.empty())
      return "cannot start GTK: cannot open Wayland display " + wayland_display;
    return "cannot start GTK: cannot open Wayland display " + wayland_display + " or display " +
           display;
  }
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

// The display has no pointer to ask where it is.
struct NoPointer {
  std::string message() const { return "the display has no pointer device"; }
};

using WindowError = base::ErrorFamily<WindowGone, NoPointer>;

} // namespace webview
