// Recognising a "sessions.heartbeat" request line without building a JSON tree. The scanner
// is strict and small: it takes only the plain shape the bridge sends (the members "jsonrpc",
// "id", "method" and "params" in any order, "params" holding just "sessionId" and "token",
// strings of printable ASCII without escapes, an integer, string or null id) and refuses
// everything else, which the general reader then answers, faults included.
#pragma once

#include <optional>
#include <string_view>

namespace desktop::session {

// A heartbeat line, as views into it.
struct HeartbeatLine {
  // The id's JSON text, which the general reader and writer would give back unchanged; "null"
  // when the line has none.
  std::string_view id;
  std::string_view session_id;
  std::string_view token;
};

// The heartbeat `line` holds (one JSON object, then at most white space and its "\n"); none
// when the line is anything else or takes a form the scanner does not know.
std::optional<HeartbeatLine> scan_heartbeat_line(std::string_view line);

} // namespace desktop::session
