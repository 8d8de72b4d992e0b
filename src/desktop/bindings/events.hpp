// The registration entries of the typed events: each ties an event name to the describing
// operation of its payload, which the bindings builder calls to put the payload's description
// into the type collection.
#pragma once

#include <span>
#include <string_view>

#include "base/codec/type_model.hpp"
#include "desktop/events/typed_events.hpp"

namespace desktop::bindings {

// One event's registration entry: its name and the describing operation of its payload, which
// registers the payload type (and what it refers to) and returns a reference to it.
struct EventEntry {
  std::string_view name;
  base::codec::TypeExpr (*describe)(base::codec::TypeCollection& types);
};

// The 22 entries in the order the run sequence registers them.
std::span<const EventEntry> event_entries();

} // namespace desktop::bindings
