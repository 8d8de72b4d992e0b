// The shapes of the tools' side of the protocol, built from the remote-control API's answers:
// the tool list from the API's manifest, and a call's result from its answer or its failure.
#pragma once

#include "programs/remote_client/client_error.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace programs::mcp {

// {"tools": [{"name", "description", "inputSchema"}...]} from the body of GET /v1/manifest,
// in the manifest's order; a sentence when the body is not a manifest.
std::expected<nlohmann::json, std::string> tools_from_manifest(const std::string& manifest);

// A call's result: the command's JSON answer as text, or the sentence of a failure (isError).
// A failure is told as a tool result the model reads, never as a protocol error: the person at
// the keyboard can act on the sentence.
struct ToolText {
  std::string text;
  bool is_error = false;
};

ToolText tool_failure(const remote_client::ClientError& error);

// The answer line of a tools/call with `id`: {"content": [{"text", "type": "text"}],
// "isError"} as its result, written as result_line writes it (members in key order).
std::string tool_result_line(const nlohmann::json& id, ToolText result);

} // namespace programs::mcp
