// The main window's remembered placement (the monitor it was on and its outer bounds, kept in
// the meta key "main_window_placement"), and the rule that brings the window back onto that
// monitor when the window-state plugin restored it somewhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop::window {

// Physical pixels in the window system's virtual-screen coordinates.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};

struct SavedPlacement {
  // As the window system names the monitor; null when it gives no name.
  std::optional<std::string> monitor_name;
  Rect monitor; // the monitor's full bounds, not its work area
  Rect window;  // the window's outer bounds
  bool operator==(const SavedPlacement&) const = default;
};

const base::codec::RecordDesc& describe(base::codec::Tag<Rect>);
const base::codec::RecordDesc& describe(base::codec::Tag<SavedPlacement>);

// A monitor the window system reports now.
struct MonitorDescriptor {
  std::optional<std::string> name;
  Rect bounds;
};

struct WindowPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const WindowPosition&) const = default;
};

// Whether two rectangles share at least one pixel (touching edges do not).
bool rects_overlap(const Rect& a, const Rect& b);

// Where to move the window so that it stands on its remembered monitor again, or none when it
// should stay: the monitor is found by name and bounds, then by name, then by bounds; a saved
// window that no longer overlaps it keeps its offset from the saved monitor's origin, clamped
// to fit. `current` is the window's outer rectangle now.
std::optional<WindowPosition> compute_rehome_position(const SavedPlacement& saved,
                                                      std::span<const MonitorDescriptor> monitors,
                                                      const Rect& current);

} // namespace desktop::window
