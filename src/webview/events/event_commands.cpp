#include "webview/events/event_commands.hpp"

#include "webview/events/event_hub.hpp"

#include <nlohmann/json.hpp>

namespace webview {
namespace {

using Json = nlohmann::ordered_json;

// A target as the page's event client sends it: {"kind": "Any"}, {"kind": ..., "label": L}
// or a bare label.
std::optional<std::string> target_label(const Json& target) {
  if (target.is_string())
    return target.get<std::string>();
  if (target.is_object()) {
    const auto label = target.find("label");
    if (label != target.end() && label->is_string())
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

} // namespace

void serve_event_command(EventHub& events, Invocation inv) {
  Json args = Json::parse(inv.args_json, nullptr, false);
  if (args.is_discarded() || !args.is_object()) {
    inv.reply.reject_text("invalid arguments for " + inv.reply.command());
    return;
  }
  const auto event_it = args.find("event");
  if (event_it == args.end() || !event_it->is_string() ||
      !valid_event_name(event_it->get_ref<const std::string&>())) {
    inv.reply.reject_text(
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    return;
  }
  const std::string& event = event_it->get_ref<const std::string&>();

  if (inv.command == "listen") {
    const auto handler = args.find("handler");
    if (handler == args.end() || !handler->is_number_unsigned()) {
      inv.reply.reject_text("invalid arguments for " + inv.reply.command());
      return;
    }
    EventTarget target;
    if (const auto t = args.find("target"); t != args.end())
      target.label = target_label(*t);
    const auto id = events.listeners().listen(inv.caller.webview_label, event, std::move(target),
                                              handler->get<std::uint64_t>());
    inv.reply.resolve(std::to_string(id));
  } else if (inv.command == "unlisten") {
    const auto id = args.find("eventId");
    if (id == args.end() || !id->is_number_unsigned()) {
      inv.reply.reject_text("invalid arguments for " + inv.reply.command());
      return;
    }
    events.listeners().unlisten(inv.caller.webview_label, event, id->get<std::uint64_t>());
    inv.reply.resolve("null");
  } else if (inv.command == "emit" || inv.command == "emit_to") {
    const std::string payload = args.contains("payload") ? args["payload"].dump() : "null";
    std::optional<std::string> to;
    if (inv.command == "emit_to") {
      if (const auto t = args.find("target"); t != args.end())
        to = target_label(*t);
    }
    answer(inv.reply, events.emit(to, event, payload));
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

} // namespace webview
