// The application's three windows, created at start: "main", "cropper" and "logs".
#pragma once

#include "webview/app/config.hpp"

#include <vector>

namespace desktop::context {

std::vector<webview::WindowConfig> window_definitions();

} // namespace desktop::context
