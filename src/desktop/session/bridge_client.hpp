// The application's side of the bridge inside each Houdini session: JSON-RPC over HTTP on
// loopback at the port the bridge reported, with the session's capability token. A generic
// call and "exec.python". Blocking: callers run on worker threads.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/records/app_error.hpp"
#include "desktop/session/bridge_exec.hpp"
#include "desktop/session/registry.hpp"

namespace desktop::session {

// The largest answer read from a bridge.
inline constexpr std::uint64_t kMaxBridgeAnswerBytes = 64ull << 20;

struct BridgeTarget {
  std::uint16_t port = 0;
  std::string token;
};

// The session's port and token, or the validation_error that says why it cannot be reached.
std::expected<BridgeTarget, AppError> resolve_bridge_target(const SessionRegistry& registry,
                                                            std::string_view session_id);

// The JSON-RPC `result` of an HTTP answer whose body was JSON, or the error it stands for.
std::expected<nlohmann::json, AppError> map_bridge_response(int status, const nlohmann::json& body);

// One call; absent `params` are sent as null.
std::expected<nlohmann::json, AppError> bridge_call(const SessionRegistry& registry,
                                                    std::string_view session_id,
                                                    std::string_view method,
                                                    std::optional<nlohmann::json> params);

// "exec.python" with {"code": code}; a Python exception is a result, not an error.
std::expected<BridgeExec, AppError> bridge_exec_python(const SessionRegistry& registry,
                                                       std::string_view session_id,
                                                       std::string_view code);

} // namespace desktop::session
