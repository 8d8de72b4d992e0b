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

// A call's result: the command's JSON answer as text.
nlohmann::json tool_success(std::string text);

// A call that failed, told as a tool result the model reads (isError), never as a protocol
// error: the person at the keyboard can act on the sentence.
nlohmann::json tool_failure(const remote_client::ClientError& error);

// A call the server could not start, told the same way.
nlohmann::json tool_busy(std::string_view text);

} // namespace programs::mcp
