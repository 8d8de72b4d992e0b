// The "image" module: images that pages make from pixels, bytes or a file, and read back by
// resource id.
#pragma once

#include "webview/bridge/invocation.hpp"

namespace webview {

class AppHandle;

void serve_image_command(const AppHandle& app, Invocation invocation);

} // namespace webview
