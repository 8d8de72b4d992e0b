#include "desktop/bindings/builder.hpp"

#include <fmt/format.h>

#include "base/log/panic.hpp"

namespace desktop::bindings {

std::string DuplicateEvent::message() const {
  return fmt::format("Another event with name {} is already registered!", name);
}

BindingsBuilder::BindingsBuilder() : commands_(collect_typed_commands(types_)) {}

std::expected<void, DuplicateEvent> BindingsBuilder::register_event(std::string_view name,
                                                                    const EventEntry& entry) {
  if (!registered_.emplace(name, &entry).second)
    return std::unexpected(DuplicateEvent{std::string(name)});
  return {};
}

void BindingsBuilder::collect_events() {
  events_.clear();
  events_.reserve(registered_.size());
  for (const auto& [name, entry] : registered_) {
    base::codec::TypeExpr reference = entry->describe(types_);
    payloads_.insert(reference.id);
    events_.emplace_back(name, std::move(reference));
  }
}

BindingsBuilder build_bindings() {
  BindingsBuilder builder;
  for (const EventEntry& entry : event_entries()) {
    if (auto registered = builder.register_event(entry.name, entry); !registered)
      base::panic(registered.error().message());
  }
  builder.collect_events();
  return builder;
}

} // namespace desktop::bindings
