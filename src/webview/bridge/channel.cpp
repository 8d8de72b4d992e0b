#include "webview/bridge/channel.hpp"

#include "webview/bridge/page_message.hpp"

namespace webview {

Channel::Channel(Post post, std::uint64_t callback)
    : post_(std::move(post)), callback_(callback),
      sequence_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

void Channel::send(std::string_view payload_json) const {
  const std::uint64_t sequence = sequence_->fetch_add(1) + 1;
  post_(event_message("channel", {{callback_, sequence}}, payload_json));
}

} // namespace webview
