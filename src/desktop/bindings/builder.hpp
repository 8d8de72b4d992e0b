// The typed-bindings builder of the run sequence: it owns the type collection, collects the
// command registry once, takes the event registrations (a name given twice is refused), and
// describes the payloads in byte order of the event names. The TypeScript generator reads the
// same builder.
#pragma once

#include <expected>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/codec/type_model.hpp"
#include "desktop/bindings/events.hpp"
#include "desktop/bindings/registry.hpp"

namespace desktop::bindings {

struct DuplicateEvent {
  std::string name;
  // "Another event with name {} is already registered!"
  std::string message() const;
};

class BindingsBuilder {
public:
  // Creates the empty type collection and collects the command registry into it.
  BindingsBuilder();

  std::expected<void, DuplicateEvent> register_event(std::string_view name,
                                                     const EventEntry& entry);
  // Describes the registered payloads, in byte order of the event names.
  void collect_events();

  base::codec::TypeCollection& types() { return types_; }
  const base::codec::TypeCollection& types() const { return types_; }
  const std::vector<TypedCommand>& commands() const { return commands_; }
  // (event name, payload reference) in byte order of the names.
  const std::vector<std::pair<std::string_view, base::codec::TypeExpr>>& events() const {
    return events_;
  }
  // The identities the setup hook mounts into the event registry.
  const std::set<base::codec::TypeId>& event_payloads() const { return payloads_; }

private:
  base::codec::TypeCollection types_;
  std::vector<TypedCommand> commands_;
  std::map<std::string_view, const EventEntry*> registered_;
  std::vector<std::pair<std::string_view, base::codec::TypeExpr>> events_;
  std::set<base::codec::TypeId> payloads_;
};

// The run sequence's builder: commands collected and the 22 events registered in their order
// and described. A duplicate event name is a fatal start-up error.
BindingsBuilder build_bindings();

} // namespace desktop::bindings
