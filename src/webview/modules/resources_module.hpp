// The "resources" module: a page releases a native object it holds by id.
#pragma once

#include "webview/bridge/invocation.hpp"

namespace webview {

class AppHandle;

void serve_resources_command(const AppHandle& app, Invocation invocation);

} // namespace webview
