// The framework's own "app", "window" and "webview" modules: what a page may ask about the
// application and about windows (the permission check has already passed).
#pragma once

#include "webview/bridge/invocation.hpp"

namespace webview {

class AppHandle;

// "plugin:app|..." : version, name, identifier, the framework's version, bundle type, multiple
// windows, and application-level listeners.
void serve_app_command(const AppHandle& app, Invocation invocation);

// "plugin:window|..." : the read-only questions about a window (the caller's own unless the
// arguments name another by `label`), and toggling maximisation. Main thread.
void serve_window_command(const AppHandle& app, Invocation invocation);

// "plugin:webview|..." : the web views and the caller's own web view's place and size.
void serve_webview_command(const AppHandle& app, Invocation invocation);

} // namespace webview
