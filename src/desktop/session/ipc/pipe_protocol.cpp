#include "desktop/session/ipc/pipe_protocol.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "base/codec/json.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/context/identity.hpp"
#include "desktop/session/ipc/heartbeat_line.hpp"
#include "desktop/session/session_changes.hpp"

namespace desktop::session {
namespace {

using Json = nlohmann::json;

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kUnauthorized = -32001;

constexpr std::array<std::string_view, 6> kSessionMethods{
    "sessions.connect",      "sessions.register",     "sessions.heartbeat",
    "sessions.set_hip_file", "sessions.set_activity", "sessions.notify_rpc_ready",
};

const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

// Text parameters count only as JSON strings.
std::optional<std::string> text_param(const Json& params, const char* name) {
  auto it = params.find(name);
  if (it == params.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

// Integer parameters count only as non-negative JSON integers, cut to their low bits.
std::optional<std::uint64_t> integer_param(const Json& params, const char* name) {
  auto it = params.find(name);
  if (it == params.end())
    return std::nullopt;
  if (it->is_number_unsigned())
    return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::nullopt;
}

std::optional<std::uint32_t> pid_param(const Json& params) {
  auto value = integer_param(params, "pid");
  return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<std::uint16_t> port_param(const Json& params) {
  auto value = integer_param(params, "port");
  return value ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*value)) : std::nullopt;
}

Json ok_result() {
  return Json{{"ok", true}};
}

Json connect(SessionRegistry& registry, const Json& id, const Json& params) {
  AdoptionCheckIn check_in{pid_param(params), port_param(params), text_param(params, "projectId"),
                           text_param(params, "hipFile")};
  auto adopted = registry.adopt_session(check_in, kMaxAdoptedSessions);
  if (!adopted)
    return pipe_error_response(id, kInvalidParams, "too many adopted sessions");
  return pipe_result_response(id, Json{{"sessionId", adopted->session_id},
                                       {"token", adopted->token},
                                       {"launchNonce", adopted->launch_nonce}});
}

// The authorised methods; none for a name outside the table.
std::optional<Json> apply_method(SessionRegistry& registry, const std::string& method,
                                 const std::string& session_id, const Json& id,
                                 const Json& params) {
  const std::string now = base::time::now_rfc3339();
  if (method == "sessions.register") {
    auto pid = pid_param(params);
    auto port = port_param(params);
    auto hip_file = text_param(params, "hipFile");
    registry.update_session(session_id, [&](Session& session) {
      apply_session_register(session, pid, port, hip_file, now);
    });
  } else if (method == "sessions.heartbeat") {
    registry.update_session(session_id,
                            [&](Session& session) { touch_session_heartbeat(session, now); });
  } else if (method == "sessions.set_hip_file") {
    auto hip_file = text_param(params, "hipFile");
    registry.update_session(session_id, [&](Session& session) { session.hip_file = hip_file; });
  } else if (method == "sessions.set_activity") {
    auto activity = text_param(params, "activity");
    registry.update_session(session_id, [&](Session& session) { session.activity = activity; });
  } else if (method == "sessions.notify_rpc_ready") {
    auto port = port_param(params);
    if (!port)
      return pipe_error_response(id, kInvalidParams, "missing port");
    registry.update_session(session_id,
                            [&](Session& session) { set_session_rpc_port(session, *port, now); });
  } else {
    return std::nullopt;
  }
  return pipe_result_response(id, ok_result());
}

// A heartbeat answered from its scanned line: what the general path does for it (the check
// of its token, the record touched, the snapshot due), written as the general path writes
// {"id":...,"jsonrpc":"2.0","result":{"ok":true}}. None when the line is not a heartbeat the
// scanner knows, or its token does not open the session: the general path answers those.
std::optional<PipeAnswer> answer_plain_heartbeat(SessionRegistry& registry, std::string_view line) {
  const auto heartbeat = scan_heartbeat_line(line);
  if (!heartbeat || !registry.check_session_token(heartbeat->session_id, heartbeat->token))
    return std::nullopt;
  const std::string now = base::time::now_rfc3339();
  registry.update_session(heartbeat->session_id,
                          [&](Session& session) { touch_session_heartbeat(session, now); });
  constexpr std::string_view kBefore = R"({"id":)";
  constexpr std::string_view kAfter = R"(,"jsonrpc":"2.0","result":{"ok":true}})"
                                      "\n";
  PipeAnswer answer;
  answer.line.reserve(kBefore.size() + heartbeat->id.size() + kAfter.size());
  answer.line.append(kBefore).append(heartbeat->id).append(kAfter);
  answer.save = true;
  return answer;
}

} // namespace

Json pipe_result_response(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json pipe_error_response(const Json& id, int code, std::string message) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"error", Json{{"code", code}, {"message", std::move(message)}}}};
}

Json handle_pipe_request(SessionRegistry& registry, std::string_view start_time,
                         const Json& request) {
  const Json id = request.is_object() && request.contains("id") ? request["id"] : Json();
  if (!request.is_object() || !request.contains("method") || !request["method"].is_string())
    return pipe_error_response(id, kInvalidRequest, "missing method");
  const std::string method = request["method"].get<std::string>();
  const Json& params = request.contains("params") && request["params"].is_object()
                           ? request["params"]
                           : empty_object();

  if (method == "admin.ping") {
    return pipe_result_response(id, Json{{"server", "brackenfold-desktop"},
                                         {"version", context::kVersion},
                                         {"startedAt", start_time}});
  }
  if (method == "sessions.connect")
    return connect(registry, id, params);

  auto session_id = text_param(params, "sessionId");
  if (!session_id)
    return pipe_error_response(id, kInvalidParams, "missing sessionId");
  auto token = text_param(params, "token");
  if (!token)
    return pipe_error_response(id, kInvalidParams, "missing token");
  if (!registry.check_session_token(*session_id, *token))
    return pipe_error_response(id, kUnauthorized, "unauthorized");

  if (auto response = apply_method(registry, method, *session_id, id, params))
    return std::move(*response);
  return pipe_error_response(id, kMethodNotFound, "unknown method: " + method);
}

PipeAnswer answer_pipe_line(SessionRegistry& registry, std::string_view start_time,
                            std::string_view line) {
  if (auto answer = answer_plain_heartbeat(registry, line))
    return std::move(*answer);
  return answer_pipe_line_via_tree(registry, start_time, line);
}

PipeAnswer answer_pipe_line_via_tree(SessionRegistry& registry, std::string_view start_time,
                                     std::string_view line) {
  PipeAnswer answer;
  Json response;
  auto request = base::codec::read_json<Json>(line);
  if (!request) {
    response =
        pipe_error_response(Json(), kParseError, "invalid JSON: " + request.error().message());
  } else {
    response = handle_pipe_request(registry, start_time, *request);
    if (!response.contains("error") && request->is_object()) {
      const auto method = request->value("method", Json());
      for (std::string_view name : kSessionMethods) {
        if (method.is_string() && method.get_ref<const std::string&>() == name) {
          answer.save = true;
          answer.announce = name != "sessions.heartbeat";
        }
      }
    }
  }
  answer.line = response.dump(-1, ' ', false, Json::error_handler_t::replace);
  answer.line += '\n';
  return answer;
}

} // namespace desktop::session
