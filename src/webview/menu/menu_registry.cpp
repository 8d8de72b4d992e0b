#include "webview/menu/menu_registry.hpp"

#include "webview/bridge/page_message.hpp"

#include <optional>

namespace webview {

void MenuRegistry::on_menu_event(MenuActivated listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void MenuRegistry::set_page_handler(const std::string& item_id, Channel channel) {
  std::lock_guard lock(mutex_);
  page_handlers_.insert_or_assign(item_id, std::move(channel));
}

void MenuRegistry::dispatch(const std::string& item_id) {
  std::vector<MenuActivated> listeners;
  std::optional<Channel> page;
  {
    std::lock_guard lock(mutex_);
    listeners = listeners_;
    if (const auto it = page_handlers_.find(item_id); it != page_handlers_.end())
      page = it->second;
  }
  if (page)
    page->send("{\"id\":" + json_quote(item_id) + "}");
  for (const auto& listener : listeners)
    listener(item_id);
}

void MenuRegistry::clear() {
  std::vector<MenuActivated> listeners;
  std::map<std::string, Channel, std::less<>> page_handlers;
  {
    std::lock_guard lock(mutex_);
    listeners.swap(listeners_);
    page_handlers.swap(page_handlers_);
  }
}

} // namespace webview
