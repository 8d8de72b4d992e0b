#include "programs/mcp/dispatcher.hpp"

#include "programs/mcp/protocol_version.hpp"
#include "programs/mcp/stderr_log.hpp"
#include "programs/mcp/tool_results.hpp"

#include <algorithm>
#include <array>
#include <chrono>

namespace programs::mcp {
namespace {

// The requests this server answers.
constexpr std::array<std::string_view, 4> kMethods = {"initialize", "ping", "tools/list",
                                                      "tools/call"};

// After the client closed its side, calls that are about to answer get this long to do so;
// the rest stop waiting. The official client gives a server two seconds to end before it
// sends SIGTERM.
constexpr std::chrono::milliseconds kShutdownGrace{500};

// What a call that no thread can take is answered, at once, so that the client neither waits
// for it nor loses the server.
constexpr std::string_view kBusy =
    "The Brackenfold MCP server is busy: the system gives it no thread for another call now. "
    "Try again once calls in flight have answered.";

std::string id_key(const nlohmann::json& id) {
  return id.dump();
}

// The params of tools/call when they are well formed: a name, and arguments that are an
// object or left out.
struct CallParams {
  std::string name;
  nlohmann::json arguments;
};
// Takes the arguments out of `params` rather than copying them.
std::optional<CallParams> call_params(nlohmann::json& params) {
  if (!params.is_object())
    return std::nullopt;
  const auto name = params.find("name");
  if (name == params.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    return std::nullopt;
  nlohmann::json arguments;
  if (const auto given = params.find("arguments"); given != params.end() && !given->is_null()) {
    if (!given->is_object())
      return std::nullopt;
    arguments = std::move(*given);
  }
  return CallParams{name->get<std::string>(), std::move(arguments)};
}

} // namespace

Dispatcher::Dispatcher(ToolBridge& tools, ServerInfo info, LineWriter write)
    : tools_(tools), info_(std::move(info)), write_(std::move(write)) {}

Dispatcher::~Dispatcher() {
  finish();
}

void Dispatcher::handle_line(std::string_view line) {
  dispatch(line, nullptr);
}

void Dispatcher::refuse_line(int code, std::string_view message) {
  write_(error_line(nullptr, code, message));
}

void Dispatcher::serve(std::function<bool(std::string& line)> read_line) {
  read_line_ = std::move(read_line);
  if (calls_.start_now([this] { read_on(); })) {
    std::unique_lock lock(lock_);
    input_ended_.wait(lock, [this] { return ended_; });
  } else {
    // No thread to read on: this one reads, and calls go to the pool as they can.
    for (std::string line; read_line_(line);)
      dispatch(line, nullptr);
  }
  finish();
}

void Dispatcher::read_on() {
  std::string line;
  while (read_line_(line)) {
    InlineCall call;
    dispatch(line, &call);
    if (!call)
      continue;
    bool handed_on = false;
    call([this, &handed_on] {
      if (!handed_on)
        handed_on = calls_.start_now([this] { read_on(); });
    });
    // Handed on, another thread reads; else (a quick answer, or no thread to be had) this one
    // goes on reading.
    if (handed_on)
      return;
  }
  std::scoped_lock lock(lock_);
  ended_ = true;
  input_ended_.notify_all();
}

void Dispatcher::dispatch(std::string_view line, InlineCall* inline_call) {
  std::visit(
      [&](auto&& message) {
        using Message = std::decay_t<decltype(message)>;
        if constexpr (std::is_same_v<Message, RpcRequest>) {
          handle_request(std::move(message), inline_call);
        } else if constexpr (std::is_same_v<Message, RpcNotification>) {
          handle_notification(message);
        } else if constexpr (std::is_same_v<Message, RpcMalformed>) {
          write_(error_line(message.id, message.code, message.message));
        }
      },
      read_message(line));
}

void Dispatcher::handle_request(RpcRequest request, InlineCall* inline_call) {
  const nlohmann::json& id = request.id;
  const std::string& method = request.method;
  if (std::ranges::find(kMethods, method) == kMethods.end()) {
    write_(error_line(id, kMethodNotFound, "Method not found: " + echoed(method)));
    return;
  }
  // The protocol names its params: given by position they mean nothing.
  if (!request.params.is_object()) {
    write_(error_line(id, kInvalidParams, "Invalid params: params are an object"));
    return;
  }
  if (method == "initialize") {
    const auto requested =
        request.params.is_object() ? request.params.find("protocolVersion") : request.params.end();
    if (requested == request.params.end() || !requested->is_string()) {
      write_(error_line(id, kInvalidParams, "Invalid params: \"protocolVersion\" is not a string"));
      return;
    }
    write_(result_line(
        id, {{"protocolVersion", negotiate_protocol_version(requested->get<std::string>())},
             {"capabilities", {{"tools", {{"listChanged", false}}}}},
             {"serverInfo", {{"name", info_.name}, {"version", info_.version}}}}));
  } else if (method == "ping") {
    write_(result_line(id, nlohmann::json::object()));
  } else if (method == "tools/list") {
    run_async(
        id,
        [this, id](const std::atomic<bool>&, const remote_client::SlowAnswer& on_slow) {
          auto tools = tools_.list_tools(on_slow);
          if (!tools) {
            log_line("tools/list failed: " + tools.error());
            return error_line(id, kInternalError, tools.error());
          }
          return result_line(id, std::move(*tools));
        },
        BusyAnswer::RpcError, inline_call);
  } else {
    auto params = call_params(request.params);
    if (!params) {
      write_(error_line(id, kInvalidParams,
                        "Invalid params: tools/call takes a tool \"name\" and \"arguments\" that "
                        "are an object"));
      return;
    }
    run_async(
        id,
        [this, id, params = std::move(*params)](const std::atomic<bool>& cancel,
                                                const remote_client::SlowAnswer& on_slow) {
          auto result = tools_.call_tool(params.name, params.arguments, &cancel, on_slow);
          if (!result)
            return std::string();
          if (result->is_error)
            log_line("tool " + params.name + " failed: " + result->text);
          return tool_result_line(id, std::move(*result));
        },
        BusyAnswer::ToolError, inline_call);
  }
}

void Dispatcher::handle_notification(const RpcNotification& notification) {
  if (notification.method == "notifications/cancelled" && notification.params.is_object()) {
    if (const auto id = notification.params.find("requestId"); id != notification.params.end())
      cancel(*id);
  }
  // notifications/initialized and every other notification need nothing of this server.
}

void Dispatcher::run_async(const nlohmann::json& id, CallWork work, BusyAnswer busy,
                           InlineCall* inline_call) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  std::string key = id_key(id);
  {
    std::scoped_lock lock(lock_);
    running_[key] = cancelled;
  }
  auto job = [this, key, cancelled,
              work = std::move(work)](const remote_client::SlowAnswer& on_slow) {
    std::string answer = work(*cancelled, on_slow);
    std::scoped_lock lock(lock_);
    if (const auto it = running_.find(key); it != running_.end() && it->second == cancelled)
      running_.erase(it);
    // A cancelled call answers nothing: the client has forgotten its id.
    if (!cancelled->load() && !answer.empty())
      write_(std::move(answer));
  };
  // Run here, when the reading can be handed on should the call be slow; else the call waits
  // for a thread of the pool and this one reads on.
  if (inline_call != nullptr && calls_.can_start_now()) {
    *inline_call = std::move(job);
    return;
  }
  if (!calls_.submit([job = std::move(job)] { job({}); })) {
    log_line("no thread for a call: " + std::string(kBusy));
    std::scoped_lock lock(lock_);
    if (const auto it = running_.find(key); it != running_.end() && it->second == cancelled)
      running_.erase(it);
    write_(busy == BusyAnswer::ToolError
               ? tool_result_line(id, {std::string(kBusy), /*is_error=*/true})
               : error_line(id, kInternalError, kBusy));
  }
}

void Dispatcher::cancel(const nlohmann::json& id) {
  std::scoped_lock lock(lock_);
  if (const auto it = running_.find(id_key(id)); it != running_.end())
    it->second->store(true);
}

void Dispatcher::finish() {
  if (!calls_.wait_idle_for(kShutdownGrace)) {
    std::scoped_lock lock(lock_);
    for (const auto& [key, cancelled] : running_)
      cancelled->store(true);
  }
  calls_.wait_idle();
}

} // namespace programs::mcp
