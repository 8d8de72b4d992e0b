// Native menus on GTK: context menus over a window, and tray icons as Ayatana AppIndicators
// (the StatusNotifier protocol), loaded when the first icon is made. Without a tray host on
// the session bus there are no tray icons.
#pragma once

#include "webview/host/native_menus.hpp"

#include <memory>

namespace webview {

std::unique_ptr<NativeMenus> make_gtk_native_menus();

} // namespace webview
