// Tray icons: each one's state, changed from any thread and shown on the main thread through
// the host's native menus; the icons by identifier; and the report of a chosen menu item to
// the icon's own handlers and to the application's menu listeners.
#pragma once

#include "webview/host/native_menus.hpp"
#include "webview/menu/menu_registry.hpp"

#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace webview {

using PostToMain = std::function<void(std::function<void()> task)>;

class TrayIcon : public std::enable_shared_from_this<TrayIcon> {
public:
  // `warned` is shared by the application's icons: a missing tray host is reported once.
  TrayIcon(TrayIconState state, NativeMenus* menus, PostToMain post, MenuRegistry& registry,
           std::shared_ptr<std::atomic<bool>> warned);
  ~TrayIcon();

  const std::string& id() const { return id_; }
  TrayIconState state() const;

  // Any thread; the change is shown on the main thread.
  void set_icon(std::shared_ptr<const Image> icon);
  void set_tooltip(std::string tooltip);
  void set_title(std::string title);
  void set_menu(std::vector<MenuEntry> menu);
  void set_visible(bool visible);
  void set_temp_dir(std::filesystem::path dir);
  void set_show_menu_on_left_click(bool on_left);

  // A menu item of this icon was chosen: `handler` hears of it. Any thread.
  void on_menu_event(MenuActivated handler);
  // Reports a chosen item (the native view calls it; tests may too). Main thread.
  void activate(const std::string& item_id);

  // Drops the native icon. Main thread.
  void hide_native();
  // Forgets the handlers, at the application's end: they mostly hold the application's handle,
  // and an icon kept in managed state would otherwise keep the application in a cycle.
  void forget_handlers();

private:
  template <typename F> void change(F edit);
  void show(const TrayIconState& state);

  std::string id_;
  NativeMenus* menus_;
  PostToMain post_;
  MenuRegistry& registry_;
  std::shared_ptr<std::atomic<bool>> warned_;
  mutable std::mutex mutex_;
  TrayIconState state_;
  std::vector<MenuActivated> handlers_;
  // Main thread only.
  bool view_tried_ = false;
  std::unique_ptr<TrayView> view_;
};

// A page or the application asked for a tray icon under an id that another one holds.
struct TrayIdTaken {
  std::string id;
  std::string message() const { return "a tray icon with the id " + id + " already exists"; }
};

class TrayIcons {
public:
  TrayIcons(NativeMenus* menus, PostToMain post, MenuRegistry& registry, std::string app_id);

  // A new icon; an empty id gets one of its own. Fails when the id is taken. Any thread.
  std::expected<std::shared_ptr<TrayIcon>, TrayIdTaken> create(TrayIconState state);
  std::shared_ptr<TrayIcon> get(std::string_view id) const;
  // Removes and hides the icon; false when there is none with this id.
  bool remove(std::string_view id);
  // Hides every icon and forgets its handlers (the application ends). Main thread.
  void remove_all();
  // True once an icon could not be shown because no tray host runs. Any thread.
  bool host_missing() const { return warned_->load(); }

private:
  NativeMenus* menus_;
  PostToMain post_;
  MenuRegistry& registry_;
  std::string app_id_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<TrayIcon>, std::less<>> icons_;
  std::uint64_t next_ = 1;
  std::shared_ptr<std::atomic<bool>> warned_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace webview
