// Where a chosen menu item is reported: the application's native listeners, and the page
// that made the item (through the callback it gave). It also guards the menus pages build.
#pragma once

#include "webview/bridge/channel.hpp"
#include "webview/menu/menu_entry.hpp"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace webview {

class MenuRegistry {
public:
  // Any thread.
  void on_menu_event(MenuActivated listener);
  void set_page_handler(const std::string& item_id, Channel channel);
  // Reports a chosen item to the page that made it ({"id": ...}) and to every listener.
  void dispatch(const std::string& item_id);
  // Forgets every listener and page handler, at the application's end.
  void clear();

  // Held while a page's menu objects are read or changed.
  std::mutex& objects_mutex() { return objects_; }

private:
  std::mutex mutex_;
  std::vector<MenuActivated> listeners_;
  std::map<std::string, Channel, std::less<>> page_handlers_;
  std::mutex objects_;
};

} // namespace webview
