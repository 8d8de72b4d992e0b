#include "desktop/session/bridge_client.hpp"

#include <fmt/format.h>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "base/http/client.hpp"

namespace desktop::session {
namespace {

using Json = nlohmann::json;

AppError app_error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt, std::nullopt};
}

AppError validation(std::string message) {
  return app_error(ErrorCode::ValidationError, std::move(message));
}

// One client for every bridge call of the run, built on first use.
const base::http::Client& bridge_http_client() {
  static const base::http::Client client = [] {
    base::http::ClientOptions options;
    options.timeout = std::chrono::seconds(120);
    options.max_body_bytes = kMaxBridgeAnswerBytes;
    return base::http::Client(options);
  }();
  return client;
}

} // namespace

std::expected<BridgeTarget, AppError> resolve_bridge_target(const SessionRegistry& registry,
                                                            std::string_view session_id) {
  auto session = registry.get_session(session_id);
  if (!session)
    return std::unexpected(validation("Unknown session"));
  if (is_terminal(session->state))
    return std::unexpected(
        validation("Session has exited; the in-Houdini bridge is no longer reachable"));
  if (session->token.empty())
    return std::unexpected(
        validation("Session has no capability token — bridge RPC is only available for sessions "
                   "Brackenfold spawned (not restored or externally-connected ones)"));
  if (!session->port)
    return std::unexpected(
        validation("The in-Houdini bridge has not reported its RPC port yet for this session"));
  return BridgeTarget{*session->port, std::move(session->token)};
}

std::expected<Json, AppError> map_bridge_response(int status, const Json& body) {
  if (status == 200) {
    if (body.is_object() && body.contains("error")) {
      const Json& error = body["error"];
      std::int64_t code = 0;
      std::string message = "bridge error";
      if (error.is_object()) {
        if (auto it = error.find("code"); it != error.end() && it->is_number_integer())
          code = it->get<std::int64_t>();
        if (auto it = error.find("message"); it != error.end() && it->is_string())
          message = it->get<std::string>();
      }
      const bool request_fault =
          code == -32700 || code == -32600 || code == -32601 || code == -32602;
      return std::unexpected(app_error(
          request_fault ? ErrorCode::ValidationError : ErrorCode::InternalError, message));
    }
    if (body.is_object() && body.contains("result"))
      return body["result"];
    return Json();
  }
  std::string message = "bridge rejected the request";
  if (body.is_object()) {
    if (auto it = body.find("error"); it != body.end() && it->is_string())
      message = it->get<std::string>();
  }
  switch (status) {
  case 400:
  case 411:
  case 413:
    return std::unexpected(
        validation(fmt::format("Bridge rejected the request ({}): {}", status, message)));
  case 401:
    return std::unexpected(
        validation("Bridge rejected the session token (401 unauthorized) — token mismatch"));
  case 403: return std::unexpected(validation("Bridge rejected the request host (403 forbidden)"));
  case 404:
    return std::unexpected(app_error(ErrorCode::InternalError,
                                     "Bridge has no /rpc endpoint (404) — version mismatch?"));
  default:
    return std::unexpected(
        app_error(ErrorCode::NetworkError, fmt::format("Bridge HTTP {}: {}", status, message)));
  }
}

std::expected<Json, AppError> bridge_call(const SessionRegistry& registry,
                                          std::string_view session_id, std::string_view method,
                                          std::optional<Json> params) {
  auto target = resolve_bridge_target(registry, session_id);
  if (!target)
    return std::unexpected(std::move(target.error()));
  const Json body{{"jsonrpc", "2.0"},
                  {"id", 1},
                  {"method", std::string(method)},
                  {"params", params ? std::move(*params) : Json()}};
  base::http::Request request;
  request.method = "POST";
  request.url = fmt::format("http://127.0.0.1:{}/rpc", target->port);
  request.headers = {{"Content-Type", "application/json"},
                     {"X-BF-Session-Token", target->token, /*sensitive=*/true}};
  request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  auto response = bridge_http_client().send(request);
  if (!response) {
    return std::unexpected(app_error(
        ErrorCode::NetworkError,
        fmt::format("Could not reach the in-Houdini bridge on 127.0.0.1:{} (is Houdini still "
                    "running and the bridge up?): {}",
                    target->port, response.error().message())));
  }
  auto parsed = base::codec::read_json<Json>(response->body);
  if (!parsed) {
    return std::unexpected(app_error(ErrorCode::InternalError,
                                     fmt::format("bridge returned non-JSON (HTTP {}): {}",
                                                 response->status, parsed.error().message())));
  }
  return map_bridge_response(response->status, *parsed);
}

std::expected<BridgeExec, AppError> bridge_exec_python(const SessionRegistry& registry,
                                                       std::string_view session_id,
                                                       std::string_view code) {
  auto result = bridge_call(registry, session_id, "exec.python", Json{{"code", std::string(code)}});
  if (!result)
    return std::unexpected(std::move(result.error()));
  auto exec = base::codec::read_value<BridgeExec>(*result);
  if (!exec) {
    return std::unexpected(
        app_error(ErrorCode::InternalError,
                  fmt::format("unexpected exec.python result shape: {}", exec.error().message())));
  }
  return std::move(*exec);
}

} // namespace desktop::session
