#include "desktop/tray/tray_state.hpp"

#include "webview/app/app.hpp"
#include "webview/tray/tray_icon.hpp"

namespace desktop::tray {

std::vector<webview::MenuEntry> menu_entries(const std::vector<TrayMenuItem>& items) {
  std::vector<webview::MenuEntry> entries;
  entries.reserve(items.size());
  for (const TrayMenuItem& item : items) {
    switch (item.kind) {
    case TrayMenuItem::Kind::Item:
      entries.push_back(webview::MenuEntry::item(item.id, item.label, item.enabled));
      break;
    case TrayMenuItem::Kind::Separator: entries.push_back(webview::MenuEntry::separator()); break;
    case TrayMenuItem::Kind::Submenu:
      entries.push_back(
          webview::MenuEntry::submenu(item.id, item.label, menu_entries(item.items), item.enabled));
      break;
    }
  }
  return entries;
}

std::expected<void, AppError> rebuild_tray_menu(const TrayState& state) {
  if (!state.tray)
    return std::unexpected(
        AppError{ErrorCode::InternalError, "Tray lock: the tray was never created", {}});
  auto menu = menu_entries(build_tray_menu(signed_in_user_id()));
  std::lock_guard lock(*state.lock);
  state.tray->set_menu(std::move(menu));
  return {};
}

std::expected<void, AppError> rebuild_tray_menu(const webview::AppHandle& app) {
  const auto* state = app.try_state<TrayState>();
  if (!state)
    return rebuild_tray_menu(TrayState{});
  return rebuild_tray_menu(*state);
}

} // namespace desktop::tray
