// A native menu as a value: items with an identifier, a label and an enabled flag, check
// items, separators and submenus. The tray and context menus are built from it; choosing an
// item reports its identifier.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace webview {

struct MenuEntry {
  enum class Kind { Item, Check, Separator, Submenu };
  Kind kind = Kind::Item;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  // Shown beside the label where the platform shows accelerators ("Ctrl+Q").
  std::string accelerator;
  std::vector<MenuEntry> items;

  static MenuEntry item(std::string id, std::string text, bool enabled = true) {
    return {Kind::Item, std::move(id), std::move(text), enabled, false, {}, {}};
  }
  static MenuEntry check(std::string id, std::string text, bool checked, bool enabled = true) {
    return {Kind::Check, std::move(id), std::move(text), enabled, checked, {}, {}};
  }
  static MenuEntry separator() { return {Kind::Separator, {}, {}, true, false, {}, {}}; }
  static MenuEntry submenu(std::string id, std::string text, std::vector<MenuEntry> items,
                           bool enabled = true) {
    return {Kind::Submenu, std::move(id), std::move(text), enabled, false, {}, std::move(items)};
  }

  bool operator==(const MenuEntry&) const = default;
};

// The identifier of the chosen item. Main thread.
using MenuActivated = std::function<void(const std::string& id)>;

} // namespace webview
