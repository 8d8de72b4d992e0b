// Which windows show a menu that a page built as their menu bar, and the application's menu
// that every window without a menu of its own shows: when the page changes such a menu, the
// bars show the change.
#pragma once

#include "webview/menu/menu_objects.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace webview {

class AppHandle;

class PageWindowMenus {
public:
  // The window's own menu from now on; answers the one it replaces while that still exists.
  std::shared_ptr<MenuObject> set_window_menu(const std::string& label,
                                              const std::shared_ptr<MenuObject>& menu);
  // The application's menu from now on; answers the one it replaces while that still exists.
  std::shared_ptr<MenuObject> set_app_menu(const std::shared_ptr<MenuObject>& menu);
  // The menu the window shows: its own, else the application's; none when neither exists.
  std::shared_ptr<MenuObject> shown_by(const std::string& label) const;
  // Shows the current form of each window's menu. Without native menus (no display) the
  // choice is only kept. Main thread; holds the objects mutex itself.
  void refresh(const AppHandle& app);

private:
  std::map<std::string, std::weak_ptr<MenuObject>> windows_;
  std::weak_ptr<MenuObject> app_menu_;
  // Windows that show a bar now or did: taking a menu away must reach them.
  std::set<std::string> shown_;
};

// The application's table, made on first use. Main thread.
PageWindowMenus& page_window_menus(const AppHandle& app);

} // namespace webview
