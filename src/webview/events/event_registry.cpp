#include "webview/events/event_registry.hpp"

#include <algorithm>

namespace webview {

bool valid_event_name(std::string_view name) {
  if (name.empty())
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::uint64_t EventRegistry::listen(std::string_view webview_label, std::string_view event,
                                    EventTarget target, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  auto& by_event = listeners_[std::string(webview_label)];
  auto it = by_event.find(event);
  if (it == by_event.end())
    it = by_event.emplace(std::string(event), std::vector<Listener>{}).first;
  it->second.push_back({id, handler, std::move(target)});
  return id;
}

void EventRegistry::unlisten(std::string_view webview_label, std::string_view event,
                             std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto view = listeners_.find(webview_label);
  if (view == listeners_.end())
    return;
  const auto it = view->second.find(event);
  if (it == view->second.end())
    return;
  std::erase_if(it->second, [&](const Listener& l) { return l.id == id; });
  if (it->second.empty())
    view->second.erase(it);
}

void EventRegistry::clear(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  if (const auto view = listeners_.find(webview_label); view != listeners_.end()) {
    listeners_.erase(view);
  }
}

std::vector<EventRegistry::Delivery>
EventRegistry::receivers(std::string_view event, const std::optional<std::string>& to) const {
  std::vector<Delivery> out;
  std::lock_guard lock(mutex_);
  for (const auto& [label, by_event] : listeners_) {
    const auto it = by_event.find(event);
    if (it == by_event.end())
      continue;
    Delivery delivery{label, {}};
    for (const auto& l : it->second) {
      bool reached = true;
      if (to) {
        reached = l.target.label ? *l.target.label == *to : label == *to;
      } else {
        reached = true;
      }
      if (reached)
        delivery.listeners.emplace_back(l.handler, l.id);
    }
    if (!delivery.listeners.empty())
      out.push_back(std::move(delivery));
  }
  return out;
}

} // namespace webview
