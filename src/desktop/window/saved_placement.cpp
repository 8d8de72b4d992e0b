#include "desktop/window/saved_placement.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "base/codec/codec.hpp"

namespace desktop::window {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {

constexpr std::string_view kModule = "brackenfold_desktop_lib::window_placement";

bool same_bounds(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// An absent name never matches, not even another absent name.
bool same_name(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a && b && *a == *b;
}

const MonitorDescriptor* first_where(std::span<const MonitorDescriptor> monitors,
                                     const std::function<bool(const MonitorDescriptor&)>& test) {
  const auto it = std::ranges::find_if(monitors, test);
  return it == monitors.end() ? nullptr : &*it;
}

std::int32_t to_coordinate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

const RecordDesc& describe(Tag<Rect>) {
  using R = Rect;
  static const RecordDesc desc = base::codec::record<R>("Rect",
                                                        {
                                                            field<&R::x>("x"),
                                                            field<&R::y>("y"),
                                                            field<&R::width>("width"),
                                                            field<&R::height>("height"),
                                                        },
                                                        kModule);
  return desc;
}

const RecordDesc& describe(Tag<SavedPlacement>) {
  using R = SavedPlacement;
  static const RecordDesc desc = base::codec::record<R>("SavedPlacement",
                                                        {
                                                            field<&R::monitor_name>("monitor_name"),
                                                            field<&R::monitor>("monitor"),
                                                            field<&R::window>("window"),
                                                        },
                                                        kModule);
  return desc;
}

bool rects_overlap(const Rect& a, const Rect& b) {
  const std::int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
  return ax < bx + b.width && bx < ax + a.width && ay < by + b.height && by < ay + a.height;
}

std::optional<WindowPosition> compute_rehome_position(const SavedPlacement& saved,
                                                      std::span<const MonitorDescriptor> monitors,
                                                      const Rect& current) {
  const MonitorDescriptor* target = first_where(monitors, [&](const MonitorDescriptor& m) {
    return same_name(m.name, saved.monitor_name) && same_bounds(m.bounds, saved.monitor);
  });
  if (!target) {
    target = first_where(monitors, [&](const MonitorDescriptor& m) {
      return same_name(m.name, saved.monitor_name);
    });
  }
  if (!target) {
    target = first_where(
        monitors, [&](const MonitorDescriptor& m) { return same_bounds(m.bounds, saved.monitor); });
  }
  if (!target)
    return std::nullopt;
  const Rect& m = target->bounds;

  if (rects_overlap(saved.window, m)) {
    if (current.x == saved.window.x && current.y == saved.window.y)
      return std::nullopt;
    return WindowPosition{saved.window.x, saved.window.y};
  }

  // The offsets come from the saved monitor's origin even when the monitor was found by name
  // alone and has moved since.
  const std::int64_t max_dx =
      m.width > saved.window.width ? std::int64_t(m.width) - saved.window.width : 0;
  const std::int64_t max_dy =
      m.height > saved.window.height ? std::int64_t(m.height) - saved.window.height : 0;
  const std::int64_t dx =
      std::clamp<std::int64_t>(std::int64_t(saved.window.x) - saved.monitor.x, 0, max_dx);
  const std::int64_t dy =
      std::clamp<std::int64_t>(std::int64_t(saved.window.y) - saved.monitor.y, 0, max_dy);
  const WindowPosition candidate{to_coordinate(m.x + dx), to_coordinate(m.y + dy)};
  if (current.x == candidate.x && current.y == candidate.y)
    return std::nullopt;
  if (rects_overlap(current, m))
    return std::nullopt;
  return candidate;
}

} // namespace desktop::window
