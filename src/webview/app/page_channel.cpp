#include "webview/app/page_channel.hpp"

#include "webview/host/host.hpp"

#include <mutex>

namespace webview {

void PageChannel::post(const std::string& label, std::string message) {
  std::shared_lock lock(mutex_);
  if (host_ != nullptr)
    host_->post_to_page(label, std::move(message));
}

void PageChannel::close() {
  std::unique_lock lock(mutex_);
  host_ = nullptr;
}

} // namespace webview
