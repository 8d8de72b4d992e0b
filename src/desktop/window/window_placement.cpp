#include "desktop/window/window_placement.hpp"

#include <optional>
#include <variant>
#include <vector>

#include "base/codec/json.hpp"
#include "base/log/log.hpp"
#include "desktop/db/meta.hpp"
#include "webview/app/app.hpp"
#include "webview/plugins/window_state/window_state_plugin.hpp"

namespace desktop::window {
namespace {

constexpr std::string_view kTarget = "window_placement";
constexpr std::string_view kPlacedWindow = "main";

Rect rect_of(webview::PhysicalPosition position, webview::PhysicalSize size) {
  return {position.x, position.y, size.width, size.height};
}

struct NoMainWindow {};
struct Minimized {};
struct StateUnavailable {};
using PlacementRead = std::variant<SavedPlacement, NoMainWindow, Minimized, StateUnavailable>;

// Main thread.
PlacementRead read_placement(const webview::AppHandle& app) {
  webview::Window* window = app.window(kPlacedWindow);
  if (!window)
    return NoMainWindow{};
  // A failed question counts as not minimized.
  if (auto minimized = window->is_minimized(); minimized && *minimized)
    return Minimized{};
  const auto monitor = window->current_monitor();
  const auto position = window->outer_position();
  const auto size = window->outer_size();
  if (!monitor || !*monitor || !position || !size)
    return StateUnavailable{};
  const webview::Monitor& m = **monitor;
  return SavedPlacement{m.name, rect_of(m.position, m.size), rect_of(*position, *size)};
}

} // namespace

void persist_window_placement(const webview::AppHandle& app) {
  const auto asked = app.run_on_main_thread_sync([&app] { return read_placement(app); });
  if (!asked) {
    // The application is ending; its exit saves the placement on the main thread.
    base::log::debug(kTarget, "Window placement not saved here: {}", asked.error().message());
    return;
  }
  const PlacementRead& read = *asked;
  if (std::holds_alternative<StateUnavailable>(read)) {
    base::log::debug(kTarget, "Window placement not saved (window/monitor state unavailable)");
    return;
  }
  const auto* placement = std::get_if<SavedPlacement>(&read);
  if (!placement)
    return;
  const std::string json = base::codec::write_compact(*placement);
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kTarget, "Failed to open DB to persist window placement: {}",
                    db.error().message);
    return;
  }
  if (auto stored = db::meta_set(*db, kMainWindowPlacementKey, json); !stored)
    base::log::warn(kTarget, "Failed to persist window placement: {}", stored.error().message);
}

void save_window_placement_now(const webview::AppHandle& app) {
  if (auto* plugin = app.plugin<webview::WindowStatePlugin>()) {
    if (auto saved = plugin->save_window_state(app, webview::kStateAll); !saved)
      base::log::warn(kTarget, "Failed to save window state: {}", saved.error().message());
  }
  persist_window_placement(app);
}

void rehome_main_window(webview::Window& window, WindowPosition position) {
  const auto maximized = window.is_maximized();
  const bool was_maximized = maximized && *maximized;
  if (was_maximized)
    (void)window.unmaximize();
  if (auto moved = window.set_outer_position({position.x, position.y}); !moved) {
    base::log::warn(kTarget, "Failed to re-home main window: {}", moved.error().message());
    return;
  }
  if (was_maximized)
    (void)window.maximize();
}

void restore_window_placement(const webview::AppHandle& app) {
  webview::Window* window = app.window(kPlacedWindow);
  if (!window)
    return;
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kTarget, "Failed to read window placement record: {}", db.error().message);
    return;
  }
  auto stored = db::meta_get(*db, kMainWindowPlacementKey);
  if (!stored) {
    base::log::warn(kTarget, "Failed to read window placement record: {}", stored.error().message);
    return;
  }
  if (!*stored)
    return;
  auto saved = base::codec::read_json<SavedPlacement>(**stored);
  if (!saved) {
    base::log::warn(kTarget, "Ignoring unparseable window placement record: {}",
                    saved.error().message());
    return;
  }
  auto monitors = window->available_monitors();
  if (!monitors) {
    base::log::warn(kTarget, "Failed to enumerate monitors for placement restore: {}",
                    monitors.error().message());
    return;
  }
  std::vector<MonitorDescriptor> descriptors;
  descriptors.reserve(monitors->size());
  for (const webview::Monitor& m : *monitors)
    descriptors.push_back({m.name, rect_of(m.position, m.size)});
  const auto position = window->outer_position();
  const auto size = window->outer_size();
  if (!position || !size)
    return;
  const auto target = compute_rehome_position(*saved, descriptors, rect_of(*position, *size));
  if (!target)
    return;
  base::log::info(kTarget, "Re-homing main window onto remembered monitor {} at ({}, {})",
                  saved->monitor_name ? "\"" + *saved->monitor_name + "\"" : "(none saved)",
                  target->x, target->y);
  rehome_main_window(*window, *target);
}

PlacementSaver::PlacementSaver(base::runtime::Runtime& runtime, Save save,
                               std::chrono::milliseconds settle)
    : save_(std::move(save)), settle_(settle), timer_(runtime) {}

std::uint64_t PlacementSaver::note_change() {
  const std::uint64_t generation = ++generation_;
  // Arming again drops the pending save, so only the last change of a burst saves.
  timer_.start(settle_, [this, generation] {
    if (!stopped_.load() && generation_.load() == generation)
      save_();
  });
  return generation;
}

void PlacementSaver::stop() {
  stopped_.store(true);
  timer_.cancel();
}

void install_placement_saving(const webview::AppHandle& app,
                              std::shared_ptr<PlacementSaver> saver) {
  app.on_window_event(kPlacedWindow, [saver = std::move(saver)](webview::WindowEvent& event) {
    const auto kind = event.kind();
    if (kind == webview::WindowEvent::Kind::Moved || kind == webview::WindowEvent::Kind::Resized)
      saver->note_change();
  });
}

} // namespace desktop::window
