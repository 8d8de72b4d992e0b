#include "webview/modules/page_window_menus.hpp"

#include "base/log/log.hpp"
#include "webview/app/app.hpp"
#include "webview/host/native_menus.hpp"
#include "webview/menu/menu_registry.hpp"

namespace webview {

std::shared_ptr<MenuObject>
PageWindowMenus::set_window_menu(const std::string& label,
                                 const std::shared_ptr<MenuObject>& menu) {
  auto& slot = windows_[label];
  auto previous = slot.lock();
  slot = menu;
  return previous;
}

std::shared_ptr<MenuObject> PageWindowMenus::set_app_menu(const std::shared_ptr<MenuObject>& menu) {
  auto previous = app_menu_.lock();
  app_menu_ = menu;
  return previous;
}

std::shared_ptr<MenuObject> PageWindowMenus::shown_by(const std::string& label) const {
  if (const auto it = windows_.find(label); it != windows_.end()) {
    if (auto own = it->second.lock())
      return own;
  }
  return app_menu_.lock();
}

void PageWindowMenus::refresh(const AppHandle& app) {
  NativeMenus* native = app.native_menus();
  if (native == nullptr)
    return;
  for (const auto& label : app.window_labels()) {
    Window* window = app.window(label);
    if (window == nullptr)
      continue;
    std::optional<std::vector<MenuEntry>> entries;
    if (const auto menu = shown_by(label)) {
      std::lock_guard lock(app.menus().objects_mutex());
      entries = menu_entries(*menu);
    }
    // A window that never had a bar keeps none.
    if (!entries && !shown_.contains(label))
      continue;
    auto shown = native->set_window_menu(
        *window, entries, [app](const std::string& id) { app.menus().dispatch(id); });
    if (shown)
      shown_.insert(label);
    else
      base::log::warn("webview::menu", "the menu bar of window {} cannot be shown: {}", label,
                      shown.error().message());
  }
}

PageWindowMenus& page_window_menus(const AppHandle& app) {
  if (auto* existing = app.try_state<PageWindowMenus>())
    return *existing;
  app.manage(PageWindowMenus{});
  return app.state<PageWindowMenus>();
}

} // namespace webview
