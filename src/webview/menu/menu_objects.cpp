#include "webview/menu/menu_objects.hpp"

namespace webview {
namespace {

constexpr std::pair<std::string_view, MenuObject::Kind> kKinds[] = {
    {"Menu", MenuObject::Kind::Menu},       {"MenuItem", MenuObject::Kind::MenuItem},
    {"Submenu", MenuObject::Kind::Submenu}, {"Predefined", MenuObject::Kind::Predefined},
    {"Check", MenuObject::Kind::Check},     {"Icon", MenuObject::Kind::Icon},
};

} // namespace

std::optional<MenuObject::Kind> menu_kind(std::string_view name) {
  for (const auto& [text, kind] : kKinds) {
    if (text == name)
      return kind;
  }
  return std::nullopt;
}

std::string_view menu_kind_name(MenuObject::Kind kind) {
  for (const auto& [text, k] : kKinds) {
    if (k == kind)
      return text;
  }
  return "MenuItem";
}

MenuEntry menu_entry(const MenuObject& item) {
  switch (item.kind) {
  case MenuObject::Kind::Menu:
  case MenuObject::Kind::Submenu:
    return MenuEntry::submenu(item.id, item.text, menu_entries(item), item.enabled);
  case MenuObject::Kind::Check: {
    auto entry = MenuEntry::check(item.id, item.text, item.checked, item.enabled);
    entry.accelerator = item.accelerator;
    return entry;
  }
  case MenuObject::Kind::Predefined:
    if (item.predefined == "Separator")
      return MenuEntry::separator();
    return MenuEntry::item(item.id, item.text.empty() ? item.predefined : item.text, item.enabled);
  case MenuObject::Kind::MenuItem:
  case MenuObject::Kind::Icon: break;
  }
  auto entry = MenuEntry::item(item.id, item.text, item.enabled);
  entry.accelerator = item.accelerator;
  return entry;
}

std::vector<MenuEntry> menu_entries(const MenuObject& menu) {
  std::vector<MenuEntry> out;
  for (const auto& item : menu.items)
    out.push_back(menu_entry(*item));
  return out;
}

std::shared_ptr<MenuObject> find_menu_item(const MenuObject& menu, std::string_view id) {
  for (const auto& item : menu.items) {
    if (item->id == id)
      return item;
    if (item->has_items()) {
      if (auto found = find_menu_item(*item, id))
        return found;
    }
  }
  return nullptr;
}

} // namespace webview
