#include "webview/bridge/reply.hpp"

#include "base/codec/escape.hpp"
#include "base/log/log.hpp"

#include <atomic>

namespace webview {

struct Reply::State {
  Deliver deliver;
  std::string command;
  std::atomic<bool> answered{false};

  State(Deliver d, std::string c) : deliver(std::move(d)), command(std::move(c)) {}

  void answer(bool ok, std::string_view json) {
    if (answered.exchange(true))
      return;
    deliver(ok, std::string(json));
  }

  static std::string quoted(std::string_view text) {
    std::string out;
    base::codec::append_quoted(out, text);
    return out;
  }

  ~State() {
    if (!answered.load()) {
      base::log::warn("webview::bridge", "command {} finished without an answer", command);
      answer(false, quoted("Command " + command + " returned no answer"));
    }
  }
};

Reply::Reply(Deliver deliver, std::string command)
    : state_(std::make_shared<State>(std::move(deliver), std::move(command))) {}

void Reply::resolve(std::string_view json) const {
  state_->answer(true, json);
}
void Reply::reject(std::string_view json) const {
  state_->answer(false, json);
}
void Reply::reject_text(std::string_view text) const {
  state_->answer(false, State::quoted(text));
}
bool Reply::answered() const {
  return state_->answered.load();
}
const std::string& Reply::command() const {
  return state_->command;
}

} // namespace webview
