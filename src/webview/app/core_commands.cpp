#include "webview/app/core_commands.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/page_message.hpp"

#include <nlohmann/json.hpp>

#include <optional>

namespace webview {
namespace {

using Json = nlohmann::ordered_json;

Json size_json(PhysicalSize s) {
  return Json{{"width", s.width}, {"height", s.height}};
}
Json position_json(PhysicalPosition p) {
  return Json{{"x", p.x}, {"y", p.y}};
}

Json monitor_json(const Monitor& m) {
  return Json{{"name", m.name ? Json(*m.name) : Json(nullptr)},
              {"size", size_json(m.size)},
              {"position", position_json(m.position)},
              {"scaleFactor", m.scale_factor}};
}

Json optional_monitor_json(const std::optional<Monitor>& m) {
  return m ? monitor_json(*m) : Json(nullptr);
}

// Window reads that the window's settings answer: none of them changes after creation here.
bool WindowConfig::*config_flag(std::string_view command) {
  static constexpr std::pair<std::string_view, bool WindowConfig::*> kFlags[] = {
      {"is_fullscreen", &WindowConfig::fullscreen},
      {"is_decorated", &WindowConfig::decorations},
      {"is_resizable", &WindowConfig::resizable},
      {"is_maximizable", &WindowConfig::maximizable},
      {"is_minimizable", &WindowConfig::minimizable},
      {"is_closable", &WindowConfig::closable},
      {"is_always_on_top", &WindowConfig::always_on_top},
  };
  for (const auto& [name, flag] : kFlags) {
    if (name == command)
      return flag;
  }
  return nullptr;
}

template <typename T, typename F>
void answer(const Reply& reply, const WindowResult<T>& result, F to_json) {
  if (result) {
    reply.resolve(to_json(*result).dump());
  } else {
    reply.reject_text(result.error().message());
  }
}

} // namespace

void serve_app_command(const AppHandle& app, Invocation inv) {
  const auto& context = app.context();
  const std::string& c = inv.command;
  if (c == "version") {
    inv.reply.resolve(json_quote(context.package_info.version.empty()
                                     ? context.config.version
                                     : context.package_info.version));
  } else if (c == "name") {
    inv.reply.resolve(json_quote(context.package_info.name.empty() ? context.config.product_name
                                                                   : context.package_info.name));
  } else if (c == "identifier") {
    inv.reply.resolve(json_quote(context.config.identifier));
  } else if (c == "webview_version") {
    inv.reply.resolve(json_quote(kFrameworkVersion));
  } else if (c == "bundle_type") {
    // The program is not told how it was packaged.
    inv.reply.resolve("null");
  } else if (c == "supports_multiple_windows") {
    inv.reply.resolve("true");
  } else if (c == "register_listener" || c == "remove_listener") {
    // No application-level events are raised on this platform; subscribing is harmless.
    inv.reply.resolve("null");
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

void serve_window_command(const AppHandle& app, Invocation inv) {
  std::string label = inv.caller.window_label;
  const Json args = Json::parse(inv.args_json, nullptr, false);
  if (args.is_object()) {
    if (const auto it = args.find("label"); it != args.end() && it->is_string())
      label = *it;
  }
  const std::string& c = inv.command;
  if (c == "get_all_windows") {
    inv.reply.resolve(Json(app.window_labels()).dump());
    return;
  }
  Window* w = app.window(label);
  if (w == nullptr) {
    inv.reply.reject_text("window not found");
    return;
  }
  auto as_bool = [](bool v) { return Json(v); };
  if (c == "title") {
    answer(inv.reply, w->title(), [](const std::string& t) { return Json(t); });
  } else if (c == "is_visible") {
    answer(inv.reply, w->is_visible(), as_bool);
  } else if (c == "is_focused") {
    answer(inv.reply, w->is_focused(), as_bool);
  } else if (c == "is_minimized") {
    answer(inv.reply, w->is_minimized(), as_bool);
  } else if (c == "is_maximized") {
    answer(inv.reply, w->is_maximized(), as_bool);
  } else if (c == "scale_factor") {
    answer(inv.reply, w->scale_factor(), [](double f) { return Json(f); });
  } else if (c == "inner_size") {
    answer(inv.reply, w->inner_size(), size_json);
  } else if (c == "outer_size") {
    answer(inv.reply, w->outer_size(), size_json);
  } else if (c == "outer_position" || c == "inner_position") {
    answer(inv.reply, w->outer_position(), position_json);
  } else if (c == "current_monitor") {
    answer(inv.reply, w->current_monitor(), optional_monitor_json);
  } else if (c == "available_monitors") {
    answer(inv.reply, w->available_monitors(), [](const std::vector<Monitor>& all) {
      Json out = Json::array();
      for (const auto& m : all)
        out.push_back(monitor_json(m));
      return out;
    });
  } else if (const auto flag = config_flag(c)) {
    inv.reply.resolve(Json(w->config().*flag).dump());
  } else if (c == "is_enabled") {
    inv.reply.resolve("true");
  } else if (c == "primary_monitor") {
    answer(inv.reply, w->primary_monitor(), optional_monitor_json);
  } else if (c == "monitor_from_point") {
    const auto coordinate = [&args](const char* key) -> std::optional<double> {
      if (!args.is_object())
        return std::nullopt;
      const auto it = args.find(key);
      if (it == args.end() || !it->is_number())
        return std::nullopt;
      return it->get<double>();
    };
    const auto px = coordinate("x");
    const auto py = coordinate("y");
    if (!px || !py) {
      inv.reply.reject_text("invalid arguments for " + inv.reply.command());
      return;
    }
    const double x = *px;
    const double y = *py;
    answer(inv.reply, w->available_monitors(), [x, y](const std::vector<Monitor>& all) {
      for (const auto& m : all) {
        if (x >= m.position.x && x < m.position.x + static_cast<double>(m.size.width) &&
            y >= m.position.y && y < m.position.y + static_cast<double>(m.size.height)) {
          return monitor_json(m);
        }
      }
      return Json(nullptr);
    });
  } else if (c == "internal_toggle_maximize") {
    const auto maximized = w->is_maximized();
    if (!maximized) {
      inv.reply.reject_text(maximized.error().message());
      return;
    }
    const auto done = *maximized ? w->unmaximize() : w->maximize();
    if (done) {
      inv.reply.resolve("null");
    } else {
      inv.reply.reject_text(done.error().message());
    }
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

void serve_webview_command(const AppHandle& app, Invocation inv) {
  const std::string& c = inv.command;
  if (c == "get_all_webviews") {
    Json all = Json::array();
    for (const auto& label : app.window_labels()) {
      all.push_back(Json{{"label", label}, {"windowLabel", label}});
    }
    inv.reply.resolve(all.dump());
    return;
  }
  // Each window holds one web view that fills it and carries its label.
  Window* w = app.window(inv.caller.webview_label);
  if (w == nullptr) {
    inv.reply.reject_text("webview not found");
  } else if (c == "webview_position") {
    inv.reply.resolve(position_json({0, 0}).dump());
  } else if (c == "webview_size") {
    answer(inv.reply, w->inner_size(), size_json);
  } else if (c == "internal_toggle_devtools") {
    // Developer tools are off in this application's windows; there is nothing to toggle.
    inv.reply.resolve("null");
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

} // namespace webview
