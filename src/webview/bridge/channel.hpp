// A stream of messages from a native task to one callback of the page that started it, such
// as the progress of a download. Messages arrive in the order they were sent, each as an
// event {event: "channel", id: its sequence number, payload} to the page's callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace webview {

class Channel {
public:
  using Post = std::function<void(std::string message)>;

  // `post` hands a page message to the web view the callback lives in; `callback` is the id
  // the page's bridge gave the function (transformCallback).
  Channel(Post post, std::uint64_t callback);

  // `payload_json` is JSON text.
  void send(std::string_view payload_json) const;

private:
  Post post_;
  std::uint64_t callback_;
  std::shared_ptr<std::atomic<std::uint64_t>> sequence_;
};

} // namespace webview
