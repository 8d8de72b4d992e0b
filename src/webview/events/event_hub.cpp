#include "webview/events/event_hub.hpp"

#include "base/codec/json_text_source.hpp"
#include "webview/bridge/page_message.hpp"
#include "webview/host/host.hpp"

namespace webview {

std::expected<void, EmitError> EventHub::emit(const std::optional<std::string>& to,
                                              std::string_view event,
                                              std::string_view payload_json) {
  if (!valid_event_name(event))
    return std::unexpected(InvalidEventName{std::string(event)});
  base::codec::JsonTextSource payload(payload_json);
  if (!payload.skip() || !payload.finish())
    return std::unexpected(PayloadNotJson{std::string(event)});
  return emit_json(to, event, payload_json);
}

std::expected<void, EmitError> EventHub::emit_json(const std::optional<std::string>& to,
                                                   std::string_view event,
                                                   std::string_view payload_json) {
  if (!valid_event_name(event))
    return std::unexpected(InvalidEventName{std::string(event)});
  for (auto& delivery : listeners_.receivers(event, to)) {
    host_.post_to_page(delivery.webview_label,
                       event_message(event, delivery.listeners, payload_json));
  }
  return {};
}

} // namespace webview
