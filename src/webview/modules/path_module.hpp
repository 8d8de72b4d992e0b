// The "path" module: resolving the named base folders and the pure path operations (join,
// normalize, dirname, extname, basename, is_absolute) on this host's path rules.
#pragma once

#include "webview/bridge/invocation.hpp"

namespace webview {

class AppHandle;

void serve_path_command(const AppHandle& app, Invocation invocation);

} // namespace webview
