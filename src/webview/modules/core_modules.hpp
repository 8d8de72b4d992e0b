// The framework's own modules beyond app, window, webview and event: "path", "image", "menu",
// "tray" and "resources". Each serves its "plugin:{module}|{command}" commands like a plugin;
// an application adds them to its builder.
#pragma once

#include "webview/app/app.hpp"

#include <memory>
#include <vector>

namespace webview {

std::vector<std::unique_ptr<Plugin>> make_core_modules();

// Adds every core module to the builder.
void add_core_modules(Builder& builder);

} // namespace webview
