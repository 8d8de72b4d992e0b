#include "webview/bridge/page_message.hpp"

#include <fmt/format.h>

namespace webview {

std::string json_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    default:
      if (c < 0x20) {
        out += fmt::format("\\u{:04x}", c);
      } else {
        out += ch;
      }
    }
  }
  out += '"';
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
