// The colour each window shows from the moment it is mapped until its page has painted: its
// page's own background. A window is mapped before its web process has drawn anything, and
// would show the toolkit's light window colour and the web view's white meanwhile, for seconds
// on a busy machine.
#pragma once

#include "webview/host/window_config.hpp"

#include <string_view>

namespace desktop::window {

// The main window's page background (its body's colour before any stylesheet, and the shell's).
inline constexpr webview::Rgb kMainPageBackground{0x0a, 0x0a, 0x0f};

// The other windows' pages (the logs and the cropper): the theme's background, which their
// body takes from the stylesheet and their views fill.
inline constexpr webview::Rgb kSecondaryPageBackground{0x17, 0x17, 0x17};

// The background of the window with this label's page.
constexpr webview::Rgb page_background(std::string_view label) {
  return label == "main" ? kMainPageBackground : kSecondaryPageBackground;
}

} // namespace desktop::window
