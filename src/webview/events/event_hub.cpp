#include "webview/events/event_hub.hpp"

#include "webview/bridge/page_message.hpp"
#include "webview/host/host.hpp"

#include <nlohmann/json.hpp>

namespace webview {

std::expected<void, EmitError> EventHub::emit(const std::optional<std::string>& to,
                                              std::string_view event,
                                              std::string_view payload_json) {
  if (!valid_event_name(event))
    return std::unexpected(InvalidEventName{std::string(event)});
  if (!nlohmann::json::accept(payload_json))
    return std::unexpected(PayloadNotJson{std::string(event)});
  for (auto& delivery : listeners_.receivers(event, to)) {
    host_.post_to_page(delivery.webview_label,
                       event_message(event, delivery.listeners, payload_json));
  }
  return {};
}

} // namespace webview
