#include "webview/events/event_commands.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "webview/events/event_hub.hpp"

namespace webview {

// The arguments of the event module's calls, read in one pass by the record codec. The
// event, handler and id keep their JSON form so that each wrong kind gets its own answer.
struct EventArgs {
  std::optional<nlohmann::json> event;
  std::optional<nlohmann::json> handler;  // listen
  std::optional<nlohmann::json> event_id; // unlisten
  std::optional<nlohmann::json> target;
  std::optional<base::codec::RawJson> payload; // emit: passed on as the page wrote it
};

const base::codec::RecordDesc& describe(base::codec::Tag<EventArgs>) {
  static const auto desc = base::codec::record<EventArgs>(
      "EventArgs", {base::codec::field<&EventArgs::event>("event"),
                    base::codec::field<&EventArgs::handler>("handler"),
                    base::codec::field<&EventArgs::event_id>("eventId"),
                    base::codec::field<&EventArgs::target>("target"),
                    base::codec::field<&EventArgs::payload>("payload")});
  return desc;
}

namespace {

// A target as the page's event client sends it: {"kind": "Any"}, {"kind": ..., "label": L}
// or a bare label.
std::optional<std::string> target_label(const std::optional<nlohmann::json>& target) {
  if (!target)
    return std::nullopt;
  if (target->is_string())
    return target->get<std::string>();
  if (target->is_object()) {
    const auto label = target->find("label");
    if (label != target->end() && label->is_string())
      return label->get<std::string>();
  }
  return std::nullopt;
}

void answer(const Reply& reply, const std::expected<void, EmitError>& result) {
  if (result) {
    reply.resolve("null");
  } else {
    reply.reject_text(result.error().message());
  }
}

std::string invalid_arguments(const Reply& reply) {
  return "invalid arguments for " + reply.command();
}

std::optional<std::uint64_t> unsigned_of(const std::optional<nlohmann::json>& value) {
  if (!value || !value->is_number_unsigned())
    return std::nullopt;
  return value->get<std::uint64_t>();
}

} // namespace

void serve_event_command(EventHub& events, Invocation inv) {
  auto args = base::codec::read_json<EventArgs>(inv.args_json);
  if (!args) {
    inv.reply.reject_text(invalid_arguments(inv.reply));
    return;
  }
  if (!args->event || !args->event->is_string() ||
      !valid_event_name(args->event->get_ref<const std::string&>())) {
    inv.reply.reject_text(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    return;
  }
  const std::string& event = args->event->get_ref<const std::string&>();

  if (inv.command == "listen") {
    const auto handler = unsigned_of(args->handler);
    if (!handler) {
      inv.reply.reject_text(invalid_arguments(inv.reply));
      return;
    }
    const auto id = events.listeners().listen(inv.caller.webview_label, event,
                                              EventTarget{target_label(args->target)}, *handler);
    inv.reply.resolve(std::to_string(id));
  } else if (inv.command == "unlisten") {
    const auto id = unsigned_of(args->event_id);
    if (!id) {
      inv.reply.reject_text(invalid_arguments(inv.reply));
      return;
    }
    events.listeners().unlisten(inv.caller.webview_label, event, *id);
    inv.reply.resolve("null");
  } else if (inv.command == "emit" || inv.command == "emit_to") {
    const std::string payload = args->payload ? std::move(args->payload->text) : "null";
    std::optional<std::string> to;
    if (inv.command == "emit_to")
      to = target_label(args->target);
    answer(inv.reply, events.emit_json(to, event, payload));
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

} // namespace webview
