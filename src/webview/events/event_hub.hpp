// Events from the native side to pages: the pages' listeners, and emitting to all windows or
// to one through the host's page channel.
#pragma once

#include "webview/events/emit_error.hpp"
#include "webview/events/event_registry.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace webview {

class Host;

class EventHub {
public:
  explicit EventHub(Host& host) : host_(host) {}

  EventRegistry& listeners() { return listeners_; }

  // Sends the event to every listener it reaches (see `EventRegistry::receivers`). The name
  // must be valid and the payload JSON text. Any thread.
  std::expected<void, EmitError> emit(const std::optional<std::string>& to, std::string_view event,
                                      std::string_view payload_json);
  // The same for a payload that is JSON already (read or written by the codec): the name is
  // checked, the payload is not parsed again.
  std::expected<void, EmitError> emit_json(const std::optional<std::string>& to,
                                           std::string_view event, std::string_view payload_json);

private:
  Host& host_;
  EventRegistry listeners_;
};

} // namespace webview
