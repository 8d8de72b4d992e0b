#include "webview/bridge/page_message.hpp"

#include <fmt/format.h>

#include "base/codec/escape.hpp"

namespace webview {

std::string json_quote(std::string_view text) {
  std::string out;
  base::codec::append_quoted(out, text);
  return out;
}

std::string reply_message(std::uint64_t id, bool ok, std::string_view value_json) {
  std::string out = fmt::format("R{}:{}:", id, ok ? 1 : 0);
  out += value_json;
  return out;
}

std::string event_message(std::string_view event,
                          const std::vector<std::pair<std::uint64_t, std::uint64_t>>& listeners,
                          std::string_view payload_json) {
  std::string out = "E{\"event\":";
  out += json_quote(event);
  out += ",\"listeners\":[";
  for (std::size_t i = 0; i < listeners.size(); ++i) {
    if (i > 0)
      out += ',';
    out += fmt::format("[{},{}]", listeners[i].first, listeners[i].second);
  }
  out += "],\"payload\":";
  out += payload_json;
  out += '}';
  return out;
}

} // namespace webview
