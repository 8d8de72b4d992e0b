// The "menu" module: pages build menus by resource id, change their items, and show them as
// context menus; a chosen item is reported to the callback given when it was made.
#pragma once

#include "webview/bridge/invocation.hpp"

namespace webview {

class AppHandle;

// Main thread.
void serve_menu_command(const AppHandle& app, Invocation invocation);

} // namespace webview
