// The pages' event listeners, per web view, and who receives an event emitted to all windows
// or to one.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webview {

// Event names: non-empty, of letters, digits, "-", "/", ":" and "_".
bool valid_event_name(std::string_view name);

struct EventTarget {
  // Absent: any sender and any target ("Any"); otherwise only events sent to this label.
  std::optional<std::string> label;
};

class EventRegistry {
public:
  // Registers a page listener; gives its event id.
  std::uint64_t listen(std::string_view webview_label, std::string_view event, EventTarget target,
                       std::uint64_t handler);
  void unlisten(std::string_view webview_label, std::string_view event, std::uint64_t id);
  // Forgets every listener of a web view (its page was reloaded or closed).
  void clear(std::string_view webview_label);

  struct Delivery {
    std::string webview_label;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> listeners; // handler, event id
  };
  // The listeners an event reaches: to every window when `to` is absent, otherwise the "Any"
  // listeners of that window plus the listeners anywhere that asked for that target.
  std::vector<Delivery> receivers(std::string_view event,
                                  const std::optional<std::string>& to) const;

private:
  struct Listener {
    std::uint64_t id;
    std::uint64_t handler;
    EventTarget target;
  };
  mutable std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  // webview label -> event -> listeners
  std::map<std::string, std::map<std::string, std::vector<Listener>, std::less<>>, std::less<>>
      listeners_;
};

} // namespace webview
