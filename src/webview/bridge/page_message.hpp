// The text of messages from the native side to a page's bridge script. Values travel as JSON
// text placed whole after a small header, so a result keeps its key order and a page never
// evaluates anything it receives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webview {

// "R{id}:{1|0}:{json}": the answer to call `id`, fulfilled (1) or failed (0).
std::string reply_message(std::uint64_t id, bool ok, std::string_view value_json);

// "E{json}" with {"event", "listeners": [[handler, id], ...], "payload"}: one event for the
// listed listeners of the page; each receives {event, id, payload}.
std::string event_message(std::string_view event,
                          const std::vector<std::pair<std::uint64_t, std::uint64_t>>& listeners,
                          std::string_view payload_json);

// A JSON string literal of `text`, escaped as every JSON text of the program is.
std::string json_quote(std::string_view text);

} // namespace webview
