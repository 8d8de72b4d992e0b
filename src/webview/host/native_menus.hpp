// What a host offers for native menus: tray icons and context menus over a window. A host
// without them (no display, or no tray host running) offers none, and tray icons then exist
// only as their state.
#pragma once

#include "base/error/error_family.hpp"
#include "webview/host/window.hpp"
#include "webview/image/image.hpp"
#include "webview/menu/menu_entry.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webview {

// Everything a tray icon shows: the picture, tooltip and title, its menu, and whether it is
// shown at all.
struct TrayIconState {
  std::string id;
  std::shared_ptr<const Image> icon;
  std::string tooltip;
  std::string title;
  std::vector<MenuEntry> menu;
  bool visible = true;
  bool menu_on_left_click = true;
  // Where the icon's picture is written for desktops that take icons as files.
  std::filesystem::path temp_dir;
};

// The native side of one tray icon. Main thread.
class TrayView {
public:
  virtual ~TrayView() = default;
  virtual void update(const TrayIconState& state) = 0;
};

// The window is not one this host made, so it has no native side to hold a menu.
struct ForeignWindow {
  std::string message() const { return "the window cannot show menus"; }
};

// The window is hidden: a menu has nowhere to appear.
struct WindowNotShown {
  std::string message() const { return "the window is not shown"; }
};

using PopupError = base::ErrorFamily<ForeignWindow, WindowNotShown>;

class NativeMenus {
public:
  virtual ~NativeMenus() = default;
  // None when no tray host is running. Main thread.
  virtual std::unique_ptr<TrayView> create_tray(MenuActivated on_item) = 0;
  // Shows the menu over the window at the pointer, or at `at` (physical pixels inside the
  // window). Main thread.
  virtual std::expected<void, PopupError> popup(Window& window, const std::vector<MenuEntry>& menu,
                                                std::optional<PhysicalPosition> at,
                                                MenuActivated on_item) = 0;
  // Puts the menu as a bar above the window's page, in place of the bar it had; none takes
  // the bar away. Main thread.
  virtual std::expected<void, PopupError>
  set_window_menu(Window& window, const std::optional<std::vector<MenuEntry>>& menu,
                  MenuActivated on_item) = 0;
};

} // namespace webview
