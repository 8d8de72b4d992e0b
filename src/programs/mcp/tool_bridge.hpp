// The MCP server's tools are the running program's remote commands: the list is read from its
// manifest on every ask, and a call runs the command through its invoke endpoint.
#pragma once

#include "programs/mcp/tool_results.hpp"
#include "programs/remote_client/remote_client.hpp"
#include "programs/remote_client/token.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

namespace programs::mcp {

class ToolBridge {
public:
  ToolBridge(remote_client::TokenSources sources, std::uint16_t port);

  // The tools/list result, or the sentence that says why there is none. `on_slow` as the
  // remote client calls it, and before a search for the token, which may wait on a slow file.
  std::expected<nlohmann::json, std::string>
  list_tools(const remote_client::SlowAnswer& on_slow = {});

  // The tools/call result of `name` with `arguments` (an object, or null for none); every
  // failure is a result with isError. None when the call was cancelled. `on_slow` as for
  // list_tools.
  std::optional<ToolText> call_tool(const std::string& name, const nlohmann::json& arguments,
                                    const std::atomic<bool>* cancel,
                                    const remote_client::SlowAnswer& on_slow = {});

private:
  // The client, made once a token is found: a token that appears after the server started
  // (the program's first run writes its file) is picked up by the next call.
  std::expected<remote_client::RemoteClient, remote_client::ClientError>
  client(const remote_client::SlowAnswer& on_slow);

  remote_client::TokenSources sources_;
  std::uint16_t port_;
  std::mutex lock_;
  std::optional<remote_client::RemoteClient> client_; // guarded by lock_
  // client_ is made: read without the lock, which a token search holds for as long as it takes.
  std::atomic<bool> made_{false};
  // The last search that found no token and when it ended: calls that waited for it take its
  // answer instead of each reading a slow source again. Guarded by lock_.
  std::optional<remote_client::ClientError> failure_;
  std::chrono::steady_clock::time_point failed_at_;
};

} // namespace programs::mcp
