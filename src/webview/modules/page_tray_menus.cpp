#include "webview/modules/page_tray_menus.hpp"

#include "webview/app/app.hpp"

namespace webview {

void PageTrayMenus::attach(const std::shared_ptr<TrayIcon>& icon,
                           const std::shared_ptr<MenuObject>& menu) {
  attached_[icon->id()] = {icon, menu};
}

void PageTrayMenus::detach(const std::string& icon_id) {
  attached_.erase(icon_id);
}

void PageTrayMenus::refresh(MenuRegistry& registry) {
  for (auto it = attached_.begin(); it != attached_.end();) {
    auto icon = it->second.first.lock();
    auto menu = it->second.second.lock();
    if (!icon || !menu) {
      it = attached_.erase(it);
      continue;
    }
    std::vector<MenuEntry> entries;
    {
      std::lock_guard lock(registry.objects_mutex());
      entries = menu_entries(*menu);
    }
    icon->set_menu(std::move(entries));
    ++it;
  }
}

PageTrayMenus& page_tray_menus(const AppHandle& app) {
  if (auto* existing = app.try_state<PageTrayMenus>())
    return *existing;
  app.manage(PageTrayMenus{});
  return app.state<PageTrayMenus>();
}

} // namespace webview
