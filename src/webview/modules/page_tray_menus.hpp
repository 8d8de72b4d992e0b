// Which tray icons show a menu that a page built: when the page changes such a menu, the
// icons show the change.
#pragma once

#include "webview/menu/menu_objects.hpp"
#include "webview/tray/tray_icon.hpp"

#include <map>
#include <memory>
#include <string>

namespace webview {

class AppHandle;

class PageTrayMenus {
public:
  void attach(const std::shared_ptr<TrayIcon>& icon, const std::shared_ptr<MenuObject>& menu);
  void detach(const std::string& icon_id);
  // Shows the current form of every attached menu. Holds the objects mutex itself.
  void refresh(MenuRegistry& registry);

private:
  std::map<std::string, std::pair<std::weak_ptr<TrayIcon>, std::weak_ptr<MenuObject>>> attached_;
};

// The application's table, made on first use. Main thread.
PageTrayMenus& page_tray_menus(const AppHandle& app);

} // namespace webview
