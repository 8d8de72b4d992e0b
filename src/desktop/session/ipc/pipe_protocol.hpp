// The session pipe's JSON-RPC: one request line in, one response line out. Validation,
// authorisation by capability token and the method table; every fault is an error response.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/session/registry.hpp"

namespace desktop::session {

// Adoption through "sessions.connect" is refused once this many adopted sessions exist.
inline constexpr std::size_t kMaxAdoptedSessions = 64;

nlohmann::json pipe_result_response(const nlohmann::json& id, nlohmann::json result);
nlohmann::json pipe_error_response(const nlohmann::json& id, int code, std::string message);

// The response to one parsed request; changes go into `registry`.
nlohmann::json handle_pipe_request(SessionRegistry& registry, std::string_view start_time,
                                   const nlohmann::json& request);

// One exchange: the answer to a request line (newline included, if any) and what the caller
// does after it.
struct PipeAnswer {
  std::string line;      // the compact response and "\n"
  bool save = false;     // write the snapshot: a session method succeeded
  bool announce = false; // send "session-changed-event": the same, heartbeats excepted
};
PipeAnswer answer_pipe_line(SessionRegistry& registry, std::string_view start_time,
                            std::string_view line);

// The same answer, and the same changes, with the line always read into a JSON tree.
// `answer_pipe_line` answers an authorised heartbeat of the bridge's plain shape without one:
// every session sends a heartbeat every few seconds.
PipeAnswer answer_pipe_line_via_tree(SessionRegistry& registry, std::string_view start_time,
                                     std::string_view line);

} // namespace desktop::session
