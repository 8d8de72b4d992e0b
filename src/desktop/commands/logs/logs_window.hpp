// The logs window, which the native side alone shows and hides: the front-end's "Open logs"
// actions and the window's own "Close" button go through these commands, so that no page needs
// a right over another window. The window lives for the whole run: a close from its frame only
// hides it, so that "Open logs" can bring it back.
#pragma once

#include <expected>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop {

namespace commands {

// `logs_open`: shows the logs window, restored when minimised, and gives it the focus.
std::expected<Unit, AppError> logs_open(const context::CommandContext& context);
// `logs_close`: hides the logs window.
std::expected<Unit, AppError> logs_close(const context::CommandContext& context);

} // namespace commands

// Attaches the close handler to the logs window: a close request is prevented and the window
// hidden instead of destroyed.
void install_logs_close_hides(const webview::AppHandle& app);

} // namespace desktop
