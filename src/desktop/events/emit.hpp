// The typed emit: the event's name follows from the payload's type, the payload is written
// once as compact JSON (null for a payload without fields) and sent to every open web view.
// Only the 22 registered payload types compile; the registry check at run time catches a
// registry mounted from an incomplete list.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/codec/json.hpp"
#include "base/codec/type_describe.hpp"
#include "desktop/events/typed_events.hpp"

namespace desktop::events {

template <RegisteredEvent Payload> const base::codec::TypeId& payload_identity() {
  static const base::codec::TypeId id = [] {
    const auto& desc = describe(base::codec::Tag<Payload>{});
    return base::codec::type_id_of(desc.name, desc.declaration);
  }();
  return id;
}

// The payload's JSON as the events carry it.
template <RegisteredEvent Payload> std::string event_payload_json(const Payload& payload) {
  if (describe(base::codec::Tag<Payload>{}).no_fields)
    return "null";
  return base::codec::write_compact(payload);
}

template <RegisteredEvent Payload>
std::expected<void, EmitError> emit_typed_event(const webview::AppHandle& app,
                                                const Payload& payload) {
  constexpr std::string_view name = EventName<Payload>::value;
  check_event_registered(app, name, payload_identity<Payload>());
  return send_event(app, name, event_payload_json(payload));
}

} // namespace desktop::events
