// The answer channel of one call. Whoever holds the reply answers it once, from any thread;
// later answers are ignored, and a reply dropped unanswered fails the call so that no caller
// waits forever. The reply hands (ok, JSON) to its sink, which encodes it for its channel: a
// page message for the bridge, an HTTP body or a pipe line for other callers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace webview {

class Reply {
public:
  // Receives the outcome (fulfilled or failed) and the value as JSON text; it must be callable
  // from any thread.
  using Deliver = std::function<void(bool ok, std::string json)>;

  Reply(Deliver deliver, std::string command);

  // `json` is the result as JSON text, passed to the page unchanged.
  void resolve(std::string_view json) const;
  // `json` is the error value as JSON text (an AppError object, or a string).
  void reject(std::string_view json) const;
  // Fails the call with a plain text message.
  void reject_text(std::string_view text) const;

  bool answered() const;
  const std::string& command() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace webview
