#include "webview/bridge/reply.hpp"

#include "base/log/log.hpp"
#include "webview/bridge/page_message.hpp"

#include <atomic>

namespace webview {

struct Reply::State {
  Deliver deliver;
  std::uint64_t id;
  std::string command;
  std::atomic<bool> answered{false};

  State(Deliver d, std::uint64_t i, std::string c)
      : deliver(std::move(d)), id(i), command(std::move(c)) {}

  void answer(bool ok, std::string_view json) {
    if (answered.exchange(true))
      return;
    deliver(reply_message(id, ok, json));
  }

  ~State() {
    if (!answered.load()) {
      base::log::warn("webview::bridge", "command {} finished without an answer", command);
      answer(false, json_quote("Command " + command + " returned no answer"));
    }
  }
};

Reply::Reply(Deliver deliver, std::uint64_t id, std::string command)
    : state_(std::make_shared<State>(std::move(deliver), id, std::move(command))) {}

void Reply::resolve(std::string_view json) const {
  state_->answer(true, json);
}
void Reply::reject(std::string_view json) const {
  state_->answer(false, json);
}
void Reply::reject_text(std::string_view text) const {
  state_->answer(false, json_quote(text));
}
bool Reply::answered() const {
  return state_->answered.load();
}
const std::string& Reply::command() const {
  return state_->command;
}

} // namespace webview
