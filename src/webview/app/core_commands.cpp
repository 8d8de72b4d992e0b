#include "webview/app/core_commands.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "webview/app/app.hpp"

namespace webview {

// What the window and web-view questions answer, and the arguments they take, described for
// the record codec: the codec reads the arguments and writes every answer.
struct WebviewEntry {
  std::string label;
  std::string window_label;
};

struct WindowArgs {
  std::optional<std::string> label; // another window than the caller's
  std::optional<double> x;          // monitor_from_point
  std::optional<double> y;
};

const base::codec::RecordDesc& describe(base::codec::Tag<PhysicalSize>) {
  static const auto desc = base::codec::record<PhysicalSize>(
      "PhysicalSize", {base::codec::field<&PhysicalSize::width>("width"),
                       base::codec::field<&PhysicalSize::height>("height")});
  return desc;
}
const base::codec::RecordDesc& describe(base::codec::Tag<PhysicalPosition>) {
  static const auto desc = base::codec::record<PhysicalPosition>(
      "PhysicalPosition", {base::codec::field<&PhysicalPosition::x>("x"),
                           base::codec::field<&PhysicalPosition::y>("y")});
  return desc;
}
const base::codec::RecordDesc& describe(base::codec::Tag<Monitor>) {
  static const auto desc = base::codec::record<Monitor>(
      "Monitor",
      {base::codec::field<&Monitor::name>("name"), base::codec::field<&Monitor::size>("size"),
       base::codec::field<&Monitor::position>("position"),
       base::codec::field<&Monitor::scale_factor>("scaleFactor")});
  return desc;
}
const base::codec::RecordDesc& describe(base::codec::Tag<WebviewEntry>) {
  static const auto desc = base::codec::record<WebviewEntry>(
      "WebviewEntry", {base::codec::field<&WebviewEntry::label>("label"),
                       base::codec::field<&WebviewEntry::window_label>("windowLabel")});
  return desc;
}
const base::codec::RecordDesc& describe(base::codec::Tag<WindowArgs>) {
  static const auto desc = base::codec::record<WindowArgs>(
      "WindowArgs",
      {base::codec::field<&WindowArgs::label>("label"), base::codec::field<&WindowArgs::x>("x"),
       base::codec::field<&WindowArgs::y>("y")});
  return desc;
}

namespace {

template <typename T> void resolve(const Reply& reply, const T& value) {
  reply.resolve(base::codec::write_compact(value));
}

template <typename T> void answer(const Reply& reply, const WindowResult<T>& result) {
  if (result) {
    resolve(reply, *result);
  } else {
    reply.reject_text(result.error().message());
  }
}

// --- plugin:app ---

using AppCommand = void (*)(const AppHandle&, const Reply&);

const std::string& version_of(const Context& c) {
  return c.package_info.version.empty() ? c.config.version : c.package_info.version;
}
const std::string& name_of(const Context& c) {
  return c.package_info.name.empty() ? c.config.product_name : c.package_info.name;
}

constexpr std::pair<std::string_view, AppCommand> kAppCommands[] = {
    {"version",
     [](const AppHandle& app, const Reply& r) { resolve(r, version_of(app.context())); }},
    {"name", [](const AppHandle& app, const Reply& r) { resolve(r, name_of(app.context())); }},
    {"identifier",
     [](const AppHandle& app, const Reply& r) { resolve(r, app.context().config.identifier); }},
    {"webview_version",
     [](const AppHandle&, const Reply& r) { resolve(r, std::string(kFrameworkVersion)); }},
    // The program is not told how it was packaged.
    {"bundle_type", [](const AppHandle&, const Reply& r) { r.resolve("null"); }},
    {"supports_multiple_windows", [](const AppHandle&, const Reply& r) { r.resolve("true"); }},
    // No application-level events are raised on this platform; subscribing is harmless.
    {"register_listener", [](const AppHandle&, const Reply& r) { r.resolve("null"); }},
    {"remove_listener", [](const AppHandle&, const Reply& r) { r.resolve("null"); }},
};

// --- plugin:window ---

struct WindowCall {
  const AppHandle& app;
  Window& window;
  const WindowArgs& args;
  const Reply& reply;
};

using WindowCommand = void (*)(const WindowCall&);

std::optional<Monitor> monitor_at(const std::vector<Monitor>& all, double x, double y) {
  for (const auto& m : all) {
    if (x >= m.position.x && x < m.position.x + static_cast<double>(m.size.width) &&
        y >= m.position.y && y < m.position.y + static_cast<double>(m.size.height)) {
      return m;
    }
  }
  return std::nullopt;
}

void toggle_maximize(const WindowCall& c) {
  const auto maximized = c.window.is_maximized();
  if (!maximized) {
    c.reply.reject_text(maximized.error().message());
    return;
  }
  const auto done = *maximized ? c.window.unmaximize() : c.window.maximize();
  if (done) {
    c.reply.resolve("null");
  } else {
    c.reply.reject_text(done.error().message());
  }
}

void monitor_from_point(const WindowCall& c) {
  if (!c.args.x || !c.args.y) {
    c.reply.reject_text("invalid arguments for " + c.reply.command());
    return;
  }
  const auto all = c.window.available_monitors();
  if (!all) {
    c.reply.reject_text(all.error().message());
    return;
  }
  resolve(c.reply, monitor_at(*all, *c.args.x, *c.args.y));
}

// Window reads that the window's settings answer: none of them changes after creation here.
template <bool WindowConfig::*Flag> void config_flag(const WindowCall& c) {
  resolve(c.reply, c.window.config().*Flag);
}

constexpr std::pair<std::string_view, WindowCommand> kWindowCommands[] = {
    {"title", [](const WindowCall& c) { answer(c.reply, c.window.title()); }},
    {"is_visible", [](const WindowCall& c) { answer(c.reply, c.window.is_visible()); }},
    {"is_focused", [](const WindowCall& c) { answer(c.reply, c.window.is_focused()); }},
    {"is_minimized", [](const WindowCall& c) { answer(c.reply, c.window.is_minimized()); }},
    {"is_maximized", [](const WindowCall& c) { answer(c.reply, c.window.is_maximized()); }},
    {"scale_factor", [](const WindowCall& c) { answer(c.reply, c.window.scale_factor()); }},
    {"inner_size", [](const WindowCall& c) { answer(c.reply, c.window.inner_size()); }},
    {"outer_size", [](const WindowCall& c) { answer(c.reply, c.window.outer_size()); }},
    {"outer_position", [](const WindowCall& c) { answer(c.reply, c.window.outer_position()); }},
    {"inner_position", [](const WindowCall& c) { answer(c.reply, c.window.outer_position()); }},
    {"current_monitor", [](const WindowCall& c) { answer(c.reply, c.window.current_monitor()); }},
    {"primary_monitor", [](const WindowCall& c) { answer(c.reply, c.window.primary_monitor()); }},
    {"available_monitors",
     [](const WindowCall& c) { answer(c.reply, c.window.available_monitors()); }},
    {"monitor_from_point", &monitor_from_point},
    {"is_fullscreen", [](const WindowCall& c) { answer(c.reply, c.window.is_fullscreen()); }},
    {"is_decorated", [](const WindowCall& c) { answer(c.reply, c.window.is_decorated()); }},
    {"theme", [](const WindowCall& c) { answer(c.reply, c.window.theme()); }},
    {"cursor_position", [](const WindowCall& c) { answer(c.reply, c.window.cursor_position()); }},
    // Android activities and iOS scenes: a desktop window belongs to neither, so it has none.
    {"activity_name", [](const WindowCall& c) { c.reply.resolve("null"); }},
    {"scene_identifier", [](const WindowCall& c) { c.reply.resolve("null"); }},
    {"is_resizable", &config_flag<&WindowConfig::resizable>},
    {"is_maximizable", &config_flag<&WindowConfig::maximizable>},
    {"is_minimizable", &config_flag<&WindowConfig::minimizable>},
    {"is_closable", &config_flag<&WindowConfig::closable>},
    {"is_always_on_top", &config_flag<&WindowConfig::always_on_top>},
    {"is_enabled", [](const WindowCall& c) { c.reply.resolve("true"); }},
    {"internal_toggle_maximize", &toggle_maximize},
};

template <typename Command, std::size_t N>
Command find(const std::pair<std::string_view, Command> (&table)[N], std::string_view name) {
  for (const auto& [key, command] : table) {
    if (key == name)
      return command;
  }
  return nullptr;
}

// The arguments of a window call; arguments that do not read leave every field absent.
WindowArgs window_args(std::string_view args_json) {
  const auto args = base::codec::read_json<nlohmann::json>(args_json);
  if (!args)
    return {};
  auto read = base::codec::read_value<WindowArgs>(*args);
  return read ? std::move(*read) : WindowArgs{};
}

} // namespace

void serve_app_command(const AppHandle& app, Invocation inv) {
  if (const auto command = find(kAppCommands, inv.command)) {
    command(app, inv.reply);
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

void serve_window_command(const AppHandle& app, Invocation inv) {
  if (inv.command == "get_all_windows") {
    resolve(inv.reply, app.window_labels());
    return;
  }
  const auto command = find(kWindowCommands, inv.command);
  const WindowArgs args = window_args(inv.args_json);
  Window* w = app.window(args.label.value_or(inv.caller.window_label));
  if (w == nullptr) {
    inv.reply.reject_text("window not found");
  } else if (command == nullptr) {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  } else {
    command(WindowCall{app, *w, args, inv.reply});
  }
}

void serve_webview_command(const AppHandle& app, Invocation inv) {
  const std::string& c = inv.command;
  if (c == "get_all_webviews") {
    std::vector<WebviewEntry> all;
    for (const auto& label : app.window_labels())
      all.push_back({label, label});
    resolve(inv.reply, all);
    return;
  }
  // Each window holds one web view that fills it and carries its label.
  Window* w = app.window(inv.caller.webview_label);
  if (w == nullptr) {
    inv.reply.reject_text("webview not found");
  } else if (c == "webview_position") {
    resolve(inv.reply, PhysicalPosition{0, 0});
  } else if (c == "webview_size") {
    answer(inv.reply, w->inner_size());
  } else if (c == "internal_toggle_devtools") {
    // Developer tools are off in this application's windows; there is nothing to toggle.
    inv.reply.resolve("null");
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

} // namespace webview
