// The tray icon of the running application: its creation at start-up, and what its menu items
// do (show the window, launch a recent project, check for updates, open the documentation,
// restart or quit).
#pragma once

#include <expected>
#include <string>

#include "webview/app/startup_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::shell {

// Builds the menu, decodes the embedded icon, creates the icon with the tooltip "Brackenfold
// Desktop" and the menu handler, and registers the tray state. A failure ends start-up. Where
// no tray host runs, the icon exists without being shown (the framework warns once).
std::expected<void, webview::StartupError> create_tray(const webview::AppHandle& app);

// A chosen menu item. Main thread; never waits for the database, the network or a launch.
void handle_tray_menu_event(const webview::AppHandle& app, const std::string& id);

// Launches a project with dev overrides, no profiler and no scene, as the launch command
// does; a failure is logged. Runs as a task.
void launch_from_tray(const webview::AppHandle& app, const std::string& project_id);

} // namespace desktop::shell
