#include "desktop/events/typed_events.hpp"

#include <shared_mutex>
#include <unordered_set>

#include <fmt/format.h>

#include "base/log/panic.hpp"
#include "webview/app/app.hpp"

namespace desktop::events {

struct EventRegistry::State {
  mutable std::shared_mutex mutex;
  std::unordered_set<std::uint64_t> hashes;
};

EventRegistry::EventRegistry() : state_(std::make_shared<State>()) {}

void EventRegistry::enter(const std::set<base::codec::TypeId>& payloads) {
  std::unique_lock lock(state_->mutex);
  for (const auto& id : payloads)
    state_->hashes.insert(id.hash);
}

bool EventRegistry::contains(const base::codec::TypeId& payload) const {
  std::shared_lock lock(state_->mutex);
  return state_->hashes.contains(payload.hash);
}

void mount_event_registry(const webview::AppHandle& app,
                          const std::set<base::codec::TypeId>& payloads) {
  if (app.try_state<EventRegistry>() == nullptr)
    app.manage(EventRegistry{});
  app.state<EventRegistry>().enter(payloads);
}

void check_event_registered(const webview::AppHandle& app, std::string_view event,
                            const base::codec::TypeId& payload) {
  const EventRegistry* registry = app.try_state<EventRegistry>();
  if (registry == nullptr)
    base::panic(fmt::format("Event {} emitted, but the event registry was never mounted", event));
  if (!registry->contains(payload))
    base::panic(fmt::format("Event {} not found in registry!", event));
}

std::expected<void, EmitError> send_event(const webview::AppHandle& app, std::string_view event,
                                          std::string_view payload_json) {
  return app.emit(event, payload_json);
}

} // namespace desktop::events
