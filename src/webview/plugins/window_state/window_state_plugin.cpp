#include "webview/plugins/window_state/window_state_plugin.hpp"

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "platform/os_error.hpp"
#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"
#include "webview/bridge/page_message.hpp"
#include "webview/paths/base_dirs.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

namespace webview {
namespace {

constexpr std::string_view kLogTarget = "webview::window_state";

bool overlaps_a_monitor(const Window& window, const SavedWindowState& state) {
  const auto monitors = window.available_monitors();
  if (!monitors)
    return false;
  const double scale = window.scale_factor().value_or(1.0);
  const auto width = static_cast<std::int64_t>(std::lround(state.width * scale));
  const auto height = static_cast<std::int64_t>(std::lround(state.height * scale));
  for (const auto& m : *monitors) {
    const std::int64_t mx = m.position.x, my = m.position.y;
    if (state.x < mx + m.size.width && mx < state.x + width && state.y < my + m.size.height &&
        my < state.y + height) {
      return true;
    }
  }
  return false;
}

// Whether the window stands in its ordinary placement, so its geometry is worth keeping.
bool normal_placement(const Window& window) {
  return !window.is_maximized().value_or(false) && !window.is_minimized().value_or(false) &&
         !window.is_fullscreen().value_or(false);
}

} // namespace

std::string WindowStateError::message() const {
  return "failed to save the window state to " + path.string() + ": " +
         platform::os_error_text(code);
}

std::expected<void, StartupError> WindowStatePlugin::initialize(const AppHandle& app) {
  std::filesystem::path dir;
  if (options_.dir) {
    dir = *options_.dir;
  } else {
    auto config = app_config_dir(app.context().config.identifier);
    if (!config)
      return std::unexpected(StartupError::from(config.error()));
    dir = *config;
  }
  file_ = dir / options_.filename;
  std::ifstream in(file_, std::ios::binary);
  if (!in)
    return {};
  std::ostringstream text;
  text << in.rdbuf();
  if (auto states = parse_window_states(text.str())) {
    // Windows the filter leaves out are neither restored nor saved again.
    for (auto& [label, state] : *states) {
      if (admitted(label))
        states_.emplace(label, state);
    }
  } else {
    base::log::warn(kLogTarget, "ignoring the unreadable window state file {}", file_.string());
  }
  return {};
}

bool WindowStatePlugin::admitted(std::string_view label) const {
  return !options_.filter || options_.filter(label);
}

void WindowStatePlugin::windows_created(const AppHandle& app) {
  for (const auto& label : app.window_labels()) {
    if (!admitted(label))
      continue;
    restore_state(app, label, options_.flags);
    track(app, label);
  }
}

void WindowStatePlugin::track(const AppHandle& app, const std::string& label) {
  app.on_window_event(label, [this, app, label](WindowEvent& event) {
    switch (event.kind()) {
    case WindowEvent::Kind::Moved:
    case WindowEvent::Kind::Resized:
      if (Window* window = app.window(label); window != nullptr && normal_placement(*window))
        capture(app, label, kStateSize | kStatePosition);
      break;
    case WindowEvent::Kind::CloseRequested:
      // The window may be gone by the time the application saves.
      capture(app, label, options_.flags);
      break;
    default: break;
    }
  });
}

void WindowStatePlugin::capture(const AppHandle& app, const std::string& label,
                                std::uint32_t flags) {
  Window* window = app.window(label);
  if (window == nullptr)
    return;
  std::lock_guard lock(mutex_);
  const bool known = states_.contains(label);
  SavedWindowState& state = states_[label];
  const bool take_geometry = normal_placement(*window) || !known;
  if (take_geometry && (flags & kStateSize) != 0) {
    const auto size = window->inner_size();
    const double scale = window->scale_factor().value_or(1.0);
    if (size && scale > 0 && size->width > 0 && size->height > 0) {
      state.width = size->width / scale;
      state.height = size->height / scale;
    }
  }
  if (take_geometry && (flags & kStatePosition) != 0) {
    if (const auto position = window->outer_position())
      state.x = position->x, state.y = position->y;
  }
  if (state.width <= 0 || state.height <= 0) {
    state.width = window->config().width;
    state.height = window->config().height;
  }
  if ((flags & kStateMaximized) != 0)
    state.maximized = window->is_maximized().value_or(false);
  if ((flags & kStateVisible) != 0)
    state.visible = window->is_visible().value_or(true);
  if ((flags & kStateDecorations) != 0)
    state.decorated = window->is_decorated().value_or(true);
  if ((flags & kStateFullscreen) != 0)
    state.fullscreen = window->is_fullscreen().value_or(false);
}

std::expected<void, WindowStateError> WindowStatePlugin::save_window_state(const AppHandle& app,
                                                                           std::uint32_t flags) {
  const auto text = app.run_on_main_thread_sync([&] {
    for (const auto& label : app.window_labels()) {
      if (admitted(label) && app.window(label) != nullptr)
        capture(app, label, flags);
    }
    std::lock_guard lock(mutex_);
    return serialize_window_states(states_);
  });
  // Past the main loop's end there is nothing to capture here: the exit saves on that thread.
  if (!text)
    return {};
  if (auto written = base::fs::atomic_write(file_, *text); !written)
    return std::unexpected(WindowStateError{file_, written.error()});
  return {};
}

void WindowStatePlugin::restore_state(const AppHandle& app, std::string_view label,
                                      std::uint32_t flags) {
  if (!admitted(label))
    return;
  Window* window = app.window(label);
  if (window == nullptr)
    return;
  SavedWindowState state;
  {
    std::lock_guard lock(mutex_);
    const auto it = states_.find(label);
    if (it == states_.end())
      return;
    state = it->second;
  }
  if ((flags & kStateDecorations) != 0)
    (void)window->set_decorations(state.decorated);
  if ((flags & kStateSize) != 0)
    (void)window->set_size({state.width, state.height});
  // A position no monitor shows any more (a display was unplugged) is left to the system.
  if ((flags & kStatePosition) != 0 && overlaps_a_monitor(*window, state))
    (void)window->set_outer_position({state.x, state.y});
  if ((flags & kStateMaximized) != 0 && state.maximized)
    (void)window->maximize();
  if ((flags & kStateFullscreen) != 0 && state.fullscreen)
    (void)window->set_fullscreen(true);
  // A window saved hidden (closed to the tray, say) is not hidden at the next start: the user
  // would see nothing of the program. A window saved visible is shown.
  if ((flags & kStateVisible) != 0 && state.visible)
    (void)window->show();
}

void WindowStatePlugin::invoke(const AppHandle& app, Invocation inv) {
  if (inv.command == "filename") {
    inv.reply.resolve(json_quote(options_.filename));
    return;
  }
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  auto flags = args->optional_integer("flags");
  if (!flags) {
    inv.reply.reject_text(flags.error().message());
    return;
  }
  const auto mask = static_cast<std::uint32_t>(flags->value_or(kStateAll)) & kStateAll;
  if (inv.command == "save_window_state") {
    const auto saved = save_window_state(app, mask);
    if (saved)
      inv.reply.resolve("null");
    else
      inv.reply.reject_text(saved.error().message());
  } else if (inv.command == "restore_state") {
    auto label = args->string("label");
    if (!label) {
      inv.reply.reject_text(label.error().message());
      return;
    }
    restore_state(app, *label, mask);
    inv.reply.resolve("null");
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

void WindowStatePlugin::on_exit(const AppHandle& app) {
  if (auto saved = save_window_state(app, options_.flags); !saved)
    base::log::warn(kLogTarget, "{}", saved.error().message());
}

std::unique_ptr<Plugin> make_window_state_plugin(WindowStateOptions options) {
  return std::make_unique<WindowStatePlugin>(std::move(options));
}

} // namespace webview
