// The "tray" module: pages make tray icons, give them a picture, tooltip, title and a menu
// they built, show or hide them, and find or remove them by id.
#pragma once

#include "webview/bridge/invocation.hpp"

namespace webview {

class AppHandle;

// Main thread.
void serve_tray_command(const AppHandle& app, Invocation invocation);

} // namespace webview
