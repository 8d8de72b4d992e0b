// The page events a window's file drag becomes: "window://drag-enter" and "window://drag-drop"
// with the files' local paths and the pointer, "window://drag-over" with the pointer, and
// "window://drag-leave". They go to the pages of that window only.
#pragma once

#include "webview/host/window.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace webview {

inline constexpr std::string_view kDragEnterEvent = "window://drag-enter";
inline constexpr std::string_view kDragOverEvent = "window://drag-over";
inline constexpr std::string_view kDragDropEvent = "window://drag-drop";
inline constexpr std::string_view kDragLeaveEvent = "window://drag-leave";

struct DragPageEvent {
  std::string_view name;
  // JSON text: {"paths": [...], "position": {"x", "y"}} (paths on enter and drop only), or null.
  std::string payload;
};

// The page event of a drag kind; none for the window's other events.
std::optional<DragPageEvent> drag_page_event(const WindowEvent& event);

} // namespace webview
