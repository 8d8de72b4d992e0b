// The one operation that shows the main window: the tray's show and about items and a second
// start of the program use it.
#pragma once

namespace webview {
class AppHandle;
}

namespace desktop::shell {

// Un-minimizes, shows and focuses the window "main"; a failure of one request does not stop
// the next, and none reaches the caller. Without a main window it only logs a warning. Main
// thread.
void bring_to_front(const webview::AppHandle& app);

} // namespace desktop::shell
