// Answers the client's messages: the protocol's own requests at once, tool calls each on a
// thread of the call pool so that several run at the same time, and cancellations by dropping the
// answer of the call they name.
#pragma once

#include "programs/mcp/call_pool.hpp"
#include "programs/mcp/json_rpc.hpp"
#include "programs/mcp/tool_bridge.hpp"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace programs::mcp {

// Sends one message line; called from several threads, so it must take its own lock.
using LineWriter = std::function<void(std::string line)>;

struct ServerInfo {
  std::string name;
  std::string version;
};

class Dispatcher {
public:
  Dispatcher(ToolBridge& tools, ServerInfo info, LineWriter write);
  // Waits for the calls still running (see finish).
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // One line from the client.
  void handle_line(std::string_view line);
  // Answers a line that was not read (its id unknown) with this error.
  void refuse_line(int code, std::string_view message);

  // Reads the client's lines with `read_line` (false once the client has closed its side) and
  // answers each, then winds up (finish). A call runs on the thread that read its line, without
  // a hand-off between threads; once its answer is slow to come, another thread of the pool
  // reads on, so that later lines (a ping, a cancellation, more calls) are read while it runs.
  // A call that answers at once costs no other thread anything.
  void serve(std::function<bool(std::string& line)> read_line);

  // The client has closed its side, which is how the protocol shuts a stdio server down: the
  // calls about to answer get a moment to do so (a client that wrote its requests into a pipe
  // and closed it still reads the answers), the others stop waiting for theirs (the commands
  // run on in the program), and this returns once their threads are free.
  void finish();

private:
  // Reads lines until the input ends, or until it runs a call itself after handing the reading
  // on to another thread.
  void read_on();
  // A call's work to run on the reading thread: given what hands the reading on, for when its
  // answer is slow.
  using InlineCall = std::function<void(const remote_client::SlowAnswer& hand_on)>;
  // `inline_call`, when given, may take a call's work to run on this thread instead of the
  // pool's.
  void dispatch(std::string_view line, InlineCall* inline_call);
  void handle_request(RpcRequest request, InlineCall* inline_call);
  void handle_notification(const RpcNotification& notification);
  // How a call that no thread can take is answered: as a tool's failure, or as a protocol
  // error where the request is no tool call.
  enum class BusyAnswer { ToolError, RpcError };
  // Runs `work` beside the other calls and sends its answer to `id`, unless the call is
  // cancelled first; answers at once, as `busy` says, when no thread can take it.
  // `work` gets the call's cancel flag and what to call once its answer is slow.
  using CallWork = std::function<std::string(const std::atomic<bool>& cancel,
                                             const remote_client::SlowAnswer& on_slow)>;
  void run_async(const nlohmann::json& id, CallWork work, BusyAnswer busy, InlineCall* inline_call);
  void cancel(const nlohmann::json& id);

  ToolBridge& tools_;
  ServerInfo info_;
  LineWriter write_;

  std::mutex lock_;
  // The calls running, by their id's JSON text, with the flag that cancels each.
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> running_; // guarded by lock_
  // Set by serve; used by one reading thread at a time, each handing it to the next.
  std::function<bool(std::string& line)> read_line_;
  std::condition_variable input_ended_;
  bool ended_ = false; // the client closed its side; guarded by lock_
  // Last, so that it is destroyed first: its calls use everything above.
  CallPool calls_;
};

} // namespace programs::mcp
