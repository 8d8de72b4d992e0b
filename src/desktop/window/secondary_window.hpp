// The secondary windows ("cropper", "logs"), which the native side alone shows and hides: the
// pages reach them only through commands, so that no page needs a right over another window.
// Each lives for the whole run: a close from its frame only hides it.
#pragma once

#include <expected>
#include <functional>
#include <string_view>

#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"
#include "webview/host/window.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::window {

// Runs `operation` on the window `label` on the main thread, where windows are asked. Fails
// with `not_found` when the window does not exist (or no application runs), and with "{label}
// window failed: ..." when the operation does.
std::expected<Unit, AppError>
on_secondary_window(const webview::AppHandle* app, std::string_view label,
                    std::string_view not_found,
                    const std::function<webview::WindowResult<void>(webview::Window&)>& operation);

// Shows the window, restored when minimised. A failure to focus it is only logged under
// `log_target`: the window is there for the user either way.
webview::WindowResult<void> show_and_focus(webview::Window& window, std::string_view log_target);

// Attaches the close handler to the window `label`: a close request is prevented and the
// window hidden instead of destroyed.
void install_close_hides(const webview::AppHandle& app, std::string_view label);

} // namespace desktop::window
