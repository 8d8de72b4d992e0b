#include "webview/modules/menu_module.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"
#include "webview/bridge/page_message.hpp"
#include "webview/host/native_menus.hpp"
#include "webview/menu/menu_objects.hpp"
#include "webview/modules/module_errors.hpp"
#include "webview/modules/page_tray_menus.hpp"
#include "webview/modules/page_window_menus.hpp"

#include <algorithm>
#include <atomic>

namespace webview {
namespace {

using Json = nlohmann::json;
using Kind = MenuObject::Kind;

struct NotAResourceId {
  std::string message() const { return "a menu item is named by its resource id"; }
};
struct NotAMenuItem {
  std::string message() const { return "a menu item must be [rid, kind] or an options object"; }
};
struct NotAnItemList {
  std::string message() const { return "the items must be a list"; }
};
struct UnknownPredefinedItem {
  std::string name;
  std::string message() const { return "unknown predefined menu item \"" + name + "\""; }
};
struct HasNoItems {
  Kind kind;
  std::string message() const { return "a " + std::string(menu_kind_name(kind)) + " has no items"; }
};
struct NotACheckItem {
  std::string message() const { return "only check items are checked"; }
};
struct NotAnIconItem {
  std::string message() const { return "only icon items have an icon"; }
};
struct WindowNotFound {
  std::string message() const { return "window not found"; }
};
struct NoNativeMenus {
  std::string message() const { return "menus cannot be shown without a display"; }
};

using MenuError =
    base::ErrorFamily<ArgsError, InvalidResource, UnknownCommand, NotAResourceId, NotAMenuItem,
                      NotAnItemList, UnknownPredefinedItem, NotAnImageId, HasNoItems, NotACheckItem,
                      NotAnIconItem, WindowNotFound, NoNativeMenus, PopupError>;
using ObjectResult = std::expected<std::shared_ptr<MenuObject>, MenuError>;

constexpr std::string_view kPredefined[] = {
    "Separator", "Copy",        "Cut",      "Paste",      "SelectAll", "Undo",
    "Redo",      "Minimize",    "Maximize", "Fullscreen", "Hide",      "HideOthers",
    "ShowAll",   "CloseWindow", "Quit",     "About",      "Services",  "BringAllToFront"};

std::string new_item_id() {
  static std::atomic<std::uint64_t> next{1};
  return "menu-item-" + std::to_string(next++);
}

struct Call {
  const AppHandle& app;
  const JsonArgs& args;
  const Invocation& inv;
};

ObjectResult held(const AppHandle& app, const Json& rid_value) {
  if (!rid_value.is_number_integer() || rid_value.get<std::int64_t>() < 0)
    return std::unexpected(NotAResourceId{});
  const auto rid = rid_value.get<ResourceId>();
  auto object = app.resources().get<MenuObject>(rid);
  if (!object)
    return std::unexpected(InvalidResource{rid});
  return object;
}

ObjectResult make_object(const Call& c, Kind kind, const Json& options,
                         std::optional<std::uint64_t> handler);

// One item of an "items" list: an existing one as [rid, kind], or the options of a new one.
ObjectResult item_of(const Call& c, const Json& value) {
  if (value.is_array() && !value.empty())
    return held(c.app, value[0]);
  if (!value.is_object())
    return std::unexpected(NotAMenuItem{});
  Kind kind = Kind::MenuItem;
  if (value.contains("items"))
    kind = Kind::Submenu;
  else if (value.contains("checked"))
    kind = Kind::Check;
  else if (value.contains("item"))
    kind = Kind::Predefined;
  else if (value.contains("icon"))
    kind = Kind::Icon;
  return make_object(c, kind, value, std::nullopt);
}

std::expected<std::vector<std::shared_ptr<MenuObject>>, MenuError> items_of(const Call& c,
                                                                            const Json& list) {
  if (!list.is_array())
    return std::unexpected(NotAnItemList{});
  std::vector<std::shared_ptr<MenuObject>> out;
  for (const auto& value : list) {
    auto item = item_of(c, value);
    if (!item)
      return std::unexpected(item.error());
    out.push_back(std::move(*item));
  }
  return out;
}

ObjectResult make_object(const Call& c, Kind kind, const Json& options,
                         std::optional<std::uint64_t> handler) {
  auto object = std::make_shared<MenuObject>();
  object->kind = kind;
  const Json o = options.is_object() ? options : Json::object();
  auto text = [&](const char* key) -> std::string {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  object->id = text("id").empty() ? new_item_id() : text("id");
  object->text = text("text");
  object->accelerator = text("accelerator");
  if (const auto it = o.find("enabled"); it != o.end() && it->is_boolean())
    object->enabled = it->get<bool>();
  if (const auto it = o.find("checked"); it != o.end() && it->is_boolean())
    object->checked = it->get<bool>();
  if (kind == Kind::Predefined) {
    const auto it = o.find("item");
    const std::string name = it == o.end()                     ? ""
                             : it->is_string()                 ? it->get<std::string>()
                             : it->is_object() && !it->empty() ? it->begin().key()
                                                               : "";
    if (std::find(std::begin(kPredefined), std::end(kPredefined), name) == std::end(kPredefined))
      return std::unexpected(UnknownPredefinedItem{name});
    object->predefined = name;
  }
  if (kind == Kind::Icon) {
    if (const auto it = o.find("icon"); it != o.end() && !it->is_null()) {
      if (!it->is_number_unsigned())
        return std::unexpected(NotAnImageId{});
      auto image = c.app.resources().get<Image>(it->get<ResourceId>());
      if (!image)
        return std::unexpected(InvalidResource{it->get<ResourceId>()});
      object->icon = image;
    }
  }
  if (object->has_items()) {
    if (const auto it = o.find("items"); it != o.end()) {
      auto items = items_of(c, *it);
      if (!items)
        return std::unexpected(items.error());
      object->items = std::move(*items);
    }
  }
  object->rid = c.app.resources().add(object);
  if (handler) {
    const Channel channel([app = c.app, label = c.inv.caller.webview_label](
                              std::string message) { app.post_to_page(label, std::move(message)); },
                          *handler);
    c.app.menus().set_page_handler(object->id, channel);
  }
  return object;
}

Json describe(const MenuObject& o) {
  return Json::array({o.rid, o.id, menu_kind_name(o.kind)});
}

using MenuAnswer = std::expected<Json, MenuError>;

MenuAnswer with_items(const Call& c, const std::shared_ptr<MenuObject>& menu) {
  const std::string& command = c.inv.command;
  if (!menu->has_items())
    return std::unexpected(HasNoItems{menu->kind});
  std::lock_guard lock(c.app.menus().objects_mutex());
  if (command == "items") {
    Json out = Json::array();
    for (const auto& item : menu->items)
      out.push_back(describe(*item));
    return out;
  }
  if (command == "get") {
    auto id = c.args.string("id");
    if (!id)
      return std::unexpected(id.error());
    auto found = find_menu_item(*menu, *id);
    return found ? describe(*found) : Json(nullptr);
  }
  if (command == "remove") {
    auto item = item_of(c, c.args.raw("item"));
    if (!item)
      return std::unexpected(item.error());
    std::erase(menu->items, *item);
    return Json(nullptr);
  }
  if (command == "remove_at") {
    auto position = c.args.integer("position");
    if (!position)
      return std::unexpected(position.error());
    if (*position < 0 || static_cast<std::size_t>(*position) >= menu->items.size())
      return Json(nullptr);
    auto removed = menu->items[static_cast<std::size_t>(*position)];
    menu->items.erase(menu->items.begin() + *position);
    return describe(*removed);
  }
  // append, prepend, insert
  auto items = items_of(c, c.args.raw("items"));
  if (!items)
    return std::unexpected(items.error());
  std::size_t at = command == "append" ? menu->items.size() : 0;
  if (command == "insert") {
    auto position = c.args.integer("position");
    if (!position)
      return std::unexpected(position.error());
    at = static_cast<std::size_t>(
        std::clamp<std::int64_t>(*position, 0, static_cast<std::int64_t>(menu->items.size())));
  }
  menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), items->begin(),
                     items->end());
  return Json(nullptr);
}

MenuAnswer item_property(const Call& c, const std::shared_ptr<MenuObject>& item) {
  const std::string& command = c.inv.command;
  std::lock_guard lock(c.app.menus().objects_mutex());
  if (command == "text")
    return Json(item->text);
  if (command == "is_enabled")
    return Json(item->enabled);
  if (command == "is_checked") {
    if (item->kind != Kind::Check)
      return std::unexpected(NotACheckItem{});
    return Json(item->checked);
  }
  if (command == "set_text") {
    auto text = c.args.string("text");
    if (!text)
      return std::unexpected(text.error());
    item->text = *text;
  } else if (command == "set_enabled") {
    auto enabled = c.args.boolean("enabled", true);
    if (!enabled)
      return std::unexpected(enabled.error());
    item->enabled = *enabled;
  } else if (command == "set_checked") {
    if (item->kind != Kind::Check)
      return std::unexpected(NotACheckItem{});
    auto checked = c.args.boolean("checked", false);
    if (!checked)
      return std::unexpected(checked.error());
    item->checked = *checked;
  } else if (command == "set_accelerator") {
    auto accelerator = c.args.optional_string("accelerator");
    if (!accelerator)
      return std::unexpected(accelerator.error());
    item->accelerator = accelerator->value_or("");
  } else if (command == "set_icon") {
    if (item->kind != Kind::Icon)
      return std::unexpected(NotAnIconItem{});
    const Json& icon = c.args.raw("icon");
    if (icon.is_null()) {
      item->icon.reset();
    } else {
      auto image = icon.is_number_unsigned() ? c.app.resources().get<Image>(icon.get<ResourceId>())
                                             : nullptr;
      if (!image)
        return std::unexpected(NotAnImageId{});
      item->icon = image;
    }
  } else {
    return std::unexpected(UnknownCommand{c.inv.reply.command()});
  }
  return Json(nullptr);
}

MenuAnswer popup(const Call& c, const std::shared_ptr<MenuObject>& menu) {
  auto label = c.args.optional_string("window");
  if (!label)
    return std::unexpected(label.error());
  Window* window = c.app.window(label->value_or(c.inv.caller.window_label));
  if (window == nullptr)
    return std::unexpected(WindowNotFound{});
  NativeMenus* native = c.app.native_menus();
  if (native == nullptr)
    return std::unexpected(NoNativeMenus{});
  std::optional<PhysicalPosition> at;
  if (const Json& position = c.args.raw("at"); position.is_object()) {
    const auto x = position.find("x"), y = position.find("y");
    if (x != position.end() && y != position.end() && x->is_number() && y->is_number())
      at = PhysicalPosition{x->get<std::int32_t>(), y->get<std::int32_t>()};
  }
  std::vector<MenuEntry> entries;
  {
    std::lock_guard lock(c.app.menus().objects_mutex());
    entries = menu->has_items() ? menu_entries(*menu) : std::vector{menu_entry(*menu)};
  }
  auto shown = native->popup(*window, entries, at,
                             [app = c.app](const std::string& id) { app.menus().dispatch(id); });
  if (!shown)
    return std::unexpected(shown.error());
  return Json(nullptr);
}

// Makes the menu a window's menu bar, or the application's for every window without one of
// its own; answers the menu it replaces as [rid, kind], or null.
MenuAnswer set_as_menu(const Call& c, const std::shared_ptr<MenuObject>& menu) {
  if (!menu->has_items())
    return std::unexpected(HasNoItems{menu->kind});
  auto& window_menus = page_window_menus(c.app);
  std::shared_ptr<MenuObject> previous;
  if (c.inv.command == "set_as_app_menu") {
    previous = window_menus.set_app_menu(menu);
  } else {
    auto label = c.args.optional_string("window");
    if (!label)
      return std::unexpected(label.error());
    const std::string target = label->value_or(c.inv.caller.window_label);
    if (c.app.window(target) == nullptr)
      return std::unexpected(WindowNotFound{});
    previous = window_menus.set_window_menu(target, menu);
  }
  // The bars change with the other menu changes, once the command has succeeded.
  if (!previous)
    return Json(nullptr);
  return Json::array({previous->rid, std::string(menu_kind_name(previous->kind))});
}

MenuAnswer run_menu_call(const Call& c) {
  const std::string& command = c.inv.command;
  if (command == "new" || command == "create_default") {
    auto handler = c.args.optional_integer("handler");
    if (!handler)
      return std::unexpected(handler.error());
    Kind kind = Kind::Menu;
    Json options = c.args.raw("options");
    if (command == "create_default") {
      options = Json{{"items", Json::array({Json{{"text", "Quit"}, {"item", "Quit"}}})}};
    } else {
      auto kind_name = c.args.string("kind");
      if (!kind_name)
        return std::unexpected(kind_name.error());
      const auto parsed = menu_kind(*kind_name);
      if (!parsed)
        return std::unexpected(
            ArgsError(c.args.invalid("kind", "unknown menu item kind " + *kind_name)));
      kind = *parsed;
    }
    std::optional<std::uint64_t> callback;
    if (*handler && **handler >= 0)
      callback = static_cast<std::uint64_t>(**handler);
    std::lock_guard lock(c.app.menus().objects_mutex());
    auto made = make_object(c, kind, options, callback);
    if (!made)
      return std::unexpected(made.error());
    return Json::array({(*made)->rid, (*made)->id});
  }
  if (command == "set_as_windows_menu_for_nsapp" || command == "set_as_help_menu_for_nsapp") {
    // Menus of the macOS application object: nothing to do elsewhere.
    return Json(nullptr);
  }
  auto rid = c.args.integer("rid");
  if (!rid)
    return std::unexpected(rid.error());
  auto object = held(c.app, Json(*rid));
  if (!object)
    return std::unexpected(object.error());
  if (command == "popup")
    return popup(c, *object);
  if (command == "set_as_app_menu" || command == "set_as_window_menu")
    return set_as_menu(c, *object);
  static constexpr std::string_view kListCommands[] = {"append",    "prepend", "insert", "remove",
                                                       "remove_at", "items",   "get"};
  for (const auto name : kListCommands) {
    if (name == command)
      return with_items(c, *object);
  }
  return item_property(c, *object);
}

bool changes_menus(std::string_view command) {
  return command.starts_with("set_") || command == "append" || command == "prepend" ||
         command == "insert" || command == "remove" || command == "remove_at";
}

} // namespace

void serve_menu_command(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  const Call call{app, *args, inv};
  const auto answer = run_menu_call(call);
  if (!answer) {
    inv.reply.reject_text(answer.error().message());
    return;
  }
  if (changes_menus(inv.command)) {
    page_tray_menus(app).refresh(app.menus());
    page_window_menus(app).refresh(app);
  }
  inv.reply.resolve(dump_json(*answer));
}

} // namespace webview
