#include "programs/mcp/tool_bridge.hpp"

#include "programs/mcp/tool_results.hpp"

namespace programs::mcp {

namespace rc = remote_client;

ToolBridge::ToolBridge(rc::TokenSources sources, std::uint16_t port)
    : sources_(std::move(sources)), port_(port) {}

std::expected<rc::RemoteClient, rc::ClientError> ToolBridge::client(const rc::SlowAnswer& on_slow) {
  if (!made_.load(std::memory_order_acquire) && on_slow)
    on_slow();
  const auto asked = std::chrono::steady_clock::now();
  std::scoped_lock lock(lock_);
  if (!client_) {
    // A token file that gives nothing for seconds (a FIFO nobody writes) is read once for all
    // the calls that came while it was being read.
    if (failure_ && failed_at_ >= asked)
      return std::unexpected(*failure_);
    auto token = rc::find_token(sources_);
    if (!token) {
      failure_ = token.error();
      failed_at_ = std::chrono::steady_clock::now();
      return std::unexpected(std::move(token.error()));
    }
    client_.emplace(std::move(*token), port_);
    made_.store(true, std::memory_order_release);
  }
  return *client_;
}

std::expected<nlohmann::json, std::string> ToolBridge::list_tools(const rc::SlowAnswer& on_slow) {
  auto remote = client(on_slow);
  if (!remote)
    return std::unexpected(remote.error().message());
  auto manifest = remote->manifest(on_slow);
  if (!manifest)
    return std::unexpected(manifest.error().message());
  return tools_from_manifest(*manifest);
}

std::optional<ToolText> ToolBridge::call_tool(const std::string& name,
                                              const nlohmann::json& arguments,
                                              const std::atomic<bool>* cancel,
                                              const rc::SlowAnswer& on_slow) {
  auto remote = client(on_slow);
  if (!remote)
    return tool_failure(remote.error());
  const std::string args =
      arguments.is_null()
          ? std::string()
          : arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto answer = remote->invoke(name, args, cancel, on_slow);
  if (!answer) {
    if (answer.error().is<rc::Cancelled>())
      return std::nullopt;
    return tool_failure(answer.error());
  }
  return ToolText{std::move(*answer), false};
}

} // namespace programs::mcp
