#include "webview/events/window_drag_events.hpp"

#include <nlohmann/json.hpp>

namespace webview {
namespace {

std::string drag_payload(const WindowEvent& event, bool with_paths) {
  nlohmann::json payload = {{"position", {{"x", event.position().x}, {"y", event.position().y}}}};
  if (with_paths)
    payload["paths"] = event.paths();
  return payload.dump();
}

} // namespace

std::optional<DragPageEvent> drag_page_event(const WindowEvent& event) {
  switch (event.kind()) {
  case WindowEvent::Kind::DragEnter:
    return DragPageEvent{kDragEnterEvent, drag_payload(event, true)};
  case WindowEvent::Kind::DragOver:
    return DragPageEvent{kDragOverEvent, drag_payload(event, false)};
  case WindowEvent::Kind::DragDrop: return DragPageEvent{kDragDropEvent, drag_payload(event, true)};
  case WindowEvent::Kind::DragLeave: return DragPageEvent{kDragLeaveEvent, "null"};
  default: return std::nullopt;
  }
}

} // namespace webview
