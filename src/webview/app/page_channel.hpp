// The way answers reach pages. Replies hold it rather than the application core, so that an
// answer given after the application has gone is dropped instead of keeping it alive.
#pragma once

#include <shared_mutex>
#include <string>

namespace webview {

class Host;

class PageChannel {
public:
  explicit PageChannel(Host* host) : host_(host) {}
  // Any thread.
  void post(const std::string& label, std::string message);
  // From now on messages are dropped.
  void close();

private:
  std::shared_mutex mutex_;
  Host* host_;
};

} // namespace webview
