// JSON-RPC 2.0 as the Model Context Protocol uses it over standard input and output: one
// message a line. Reading a line tells what it is; writing gives the line of an answer.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>

namespace programs::mcp {

inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

// A call that wants an answer. `id` is a string or an integer; `params` an empty object when
// the message has none.
struct RpcRequest {
  nlohmann::json id;
  std::string method;
  nlohmann::json params;
};

// A message that wants no answer, whatever its params are.
struct RpcNotification {
  std::string method;
  nlohmann::json params;
};

// A client's answer to a request of ours. This server sends none, so there is nothing to do.
struct RpcReply {};

// A line that is no message: answered with this error, to `id` when the line had a usable one
// (null otherwise).
struct RpcMalformed {
  nlohmann::json id;
  int code = kInvalidRequest;
  std::string message;
};

using RpcIncoming = std::variant<RpcRequest, RpcNotification, RpcReply, RpcMalformed>;

RpcIncoming read_message(std::string_view line);

// What the client sent, for an answer that repeats it: cut short (marked with "…") when it is
// long.
std::string echoed(std::string_view text);

// The lines of an answer, without the line end.
std::string result_line(const nlohmann::json& id, nlohmann::json result);
std::string error_line(const nlohmann::json& id, int code, std::string_view message);

} // namespace programs::mcp
