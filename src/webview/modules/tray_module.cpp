#include "webview/modules/tray_module.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"
#include "webview/modules/module_errors.hpp"
#include "webview/modules/page_tray_menus.hpp"

namespace webview {
namespace {

using Json = nlohmann::json;

struct NotAMenuId {
  std::string message() const { return "a menu is named by [rid, kind] of a menu"; }
};

using TrayError = base::ErrorFamily<ArgsError, InvalidResource, UnknownCommand, NotAnImageId,
                                    NotAMenuId, TrayIdTaken>;
using TrayAnswer = std::expected<Json, TrayError>;

// A tray icon as a page holds it.
class TrayResource final : public Resource {
public:
  explicit TrayResource(std::shared_ptr<TrayIcon> icon) : icon(std::move(icon)) {}
  std::shared_ptr<TrayIcon> icon;
};

std::expected<std::shared_ptr<const Image>, NotAnImageId> image_of(const AppHandle& app,
                                                                   const Json& value) {
  if (value.is_null())
    return std::shared_ptr<const Image>();
  auto image =
      value.is_number_unsigned() ? app.resources().get<Image>(value.get<ResourceId>()) : nullptr;
  if (!image)
    return std::unexpected(NotAnImageId{});
  return std::shared_ptr<const Image>(image);
}

// Sets the icon's menu from [rid, kind] of a page's menu, or clears it for null.
std::expected<void, NotAMenuId>
set_page_menu(const AppHandle& app, const std::shared_ptr<TrayIcon>& icon, const Json& value) {
  auto& attached = page_tray_menus(app);
  if (value.is_null()) {
    attached.detach(icon->id());
    icon->set_menu({});
    return {};
  }
  const Json rid = value.is_array() && !value.empty() ? value[0] : value;
  auto menu =
      rid.is_number_unsigned() ? app.resources().get<MenuObject>(rid.get<ResourceId>()) : nullptr;
  if (!menu)
    return std::unexpected(NotAMenuId{});
  attached.attach(icon, menu);
  attached.refresh(app.menus());
  return {};
}

TrayAnswer create(const AppHandle& app, const JsonArgs& args, const Invocation& inv) {
  const Json options = args.raw("options").is_object() ? args.raw("options") : Json::object();
  TrayIconState state;
  auto text = [&](const char* key) {
    const auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  state.id = text("id");
  state.tooltip = text("tooltip");
  state.title = text("title");
  if (const auto it = options.find("showMenuOnLeftClick"); it != options.end() && it->is_boolean())
    state.menu_on_left_click = it->get<bool>();
  if (const auto it = options.find("tempDirPath"); it != options.end() && it->is_string())
    state.temp_dir = it->get<std::string>();
  if (const auto it = options.find("icon"); it != options.end()) {
    auto image = image_of(app, *it);
    if (!image)
      return std::unexpected(image.error());
    state.icon = *image;
  }
  auto icon = app.trays().create(std::move(state));
  if (!icon)
    return std::unexpected(icon.error());
  if (auto handler = args.optional_integer("handler"); handler && *handler && **handler >= 0) {
    const Channel channel([app, label = inv.caller.webview_label](
                              std::string message) { app.post_to_page(label, std::move(message)); },
                          static_cast<std::uint64_t>(**handler));
    (*icon)->on_menu_event([channel](const std::string& id) {
      channel.send(dump_json(Json{{"type", "MenuItemClick"}, {"id", id}}));
    });
  }
  if (const auto it = options.find("menu"); it != options.end() && !it->is_null()) {
    if (auto set = set_page_menu(app, *icon, *it); !set) {
      app.trays().remove((*icon)->id());
      return std::unexpected(set.error());
    }
  }
  const auto rid = app.resources().add(std::make_shared<TrayResource>(*icon));
  return Json::array({rid, (*icon)->id()});
}

TrayAnswer run_tray_call(const AppHandle& app, const JsonArgs& args, const Invocation& inv) {
  const std::string& command = inv.command;
  if (command == "new")
    return create(app, args, inv);
  if (command == "get_by_id" || command == "remove_by_id") {
    auto id = args.string("id");
    if (!id)
      return std::unexpected(id.error());
    if (command == "remove_by_id") {
      page_tray_menus(app).detach(*id);
      return Json(app.trays().remove(*id));
    }
    auto icon = app.trays().get(*id);
    if (!icon)
      return Json(nullptr);
    return Json(app.resources().add(std::make_shared<TrayResource>(icon)));
  }
  auto rid = args.integer("rid");
  if (!rid)
    return std::unexpected(rid.error());
  auto held = app.resources().get<TrayResource>(static_cast<ResourceId>(*rid));
  if (!held)
    return std::unexpected(InvalidResource{static_cast<ResourceId>(*rid)});
  const auto& icon = held->icon;
  if (command == "set_icon" || command == "set_icon_with_as_template") {
    auto image = image_of(app, args.raw("icon"));
    if (!image)
      return std::unexpected(image.error());
    icon->set_icon(*image);
  } else if (command == "set_menu") {
    if (auto set = set_page_menu(app, icon, args.raw("menu")); !set)
      return std::unexpected(set.error());
  } else if (command == "set_tooltip") {
    auto tooltip = args.optional_string("tooltip");
    if (!tooltip)
      return std::unexpected(tooltip.error());
    icon->set_tooltip(tooltip->value_or(""));
  } else if (command == "set_title") {
    auto title = args.optional_string("title");
    if (!title)
      return std::unexpected(title.error());
    icon->set_title(title->value_or(""));
  } else if (command == "set_visible") {
    auto visible = args.boolean("visible", true);
    if (!visible)
      return std::unexpected(visible.error());
    icon->set_visible(*visible);
  } else if (command == "set_temp_dir_path") {
    auto path = args.optional_string("path");
    if (!path)
      return std::unexpected(path.error());
    icon->set_temp_dir(path->value_or(""));
  } else if (command == "set_show_menu_on_left_click") {
    auto on_left = args.boolean("onLeft", true);
    if (!on_left)
      return std::unexpected(on_left.error());
    icon->set_show_menu_on_left_click(*on_left);
  } else if (command == "set_icon_as_template") {
    // Template icons are a macOS notion; the picture stays as it is.
  } else {
    return std::unexpected(UnknownCommand{inv.reply.command()});
  }
  return Json(nullptr);
}

} // namespace

void serve_tray_command(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  const auto answer = run_tray_call(app, *args, inv);
  if (answer)
    inv.reply.resolve(dump_json(*answer));
  else
    inv.reply.reject_text(answer.error().message());
}

} // namespace webview
