// The tray icon as managed state, and the rebuild of its menu after a change it shows (a
// personal project created, edited, deleted or reordered; a sign-in or sign-out).
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <vector>

#include "desktop/records/app_error.hpp"
#include "desktop/tray/tray_menu.hpp"
#include "webview/menu/menu_entry.hpp"

namespace webview {
class AppHandle;
class TrayIcon;
} // namespace webview

namespace desktop::tray {

// Managed state, registered once by the start-up's tray step; holding the icon keeps it alive.
// Its lock is taken only while a rebuilt menu is installed.
struct TrayState {
  std::shared_ptr<webview::TrayIcon> tray;
  std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
};

// The native form of the menu.
std::vector<webview::MenuEntry> menu_entries(const std::vector<TrayMenuItem>& items);

// Builds the menu for the signed-in account and installs it on the tray icon; internal_error
// without a tray. Logs nothing itself.
std::expected<void, AppError> rebuild_tray_menu(const TrayState& state);
// The same for the application's managed TrayState.
std::expected<void, AppError> rebuild_tray_menu(const webview::AppHandle& app);

} // namespace desktop::tray
