// The menus a page builds by resource id: menus, submenus, items, check items, icon items
// and predefined items, and their value form for showing them natively.
#pragma once

#include "webview/image/image.hpp"
#include "webview/menu/menu_entry.hpp"
#include "webview/resources/resource_table.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webview {

class MenuObject final : public Resource {
public:
  enum class Kind { Menu, MenuItem, Submenu, Predefined, Check, Icon };

  Kind kind = Kind::MenuItem;
  ResourceId rid = 0;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;
  // Predefined items: which one ("Separator", "Quit", "Copy", ...).
  std::string predefined;
  std::shared_ptr<const Image> icon;
  // Menus and submenus.
  std::vector<std::shared_ptr<MenuObject>> items;

  bool has_items() const { return kind == Kind::Menu || kind == Kind::Submenu; }
};

std::optional<MenuObject::Kind> menu_kind(std::string_view name);
std::string_view menu_kind_name(MenuObject::Kind kind);

// The item's native form; callers hold the registry's objects mutex.
MenuEntry menu_entry(const MenuObject& item);
std::vector<MenuEntry> menu_entries(const MenuObject& menu);

// The item with this id below `menu`, searched depth first.
std::shared_ptr<MenuObject> find_menu_item(const MenuObject& menu, std::string_view id);

} // namespace webview
