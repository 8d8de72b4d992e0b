// A host without a display, for tests: windows are plain records, the main loop is a task
// queue on the thread that calls `run`, and each web view is a recorded page that can send
// calls the way the bridge script does and keeps what the native side sends it.
#pragma once

#include "webview/host/host.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace webview {

struct PageReply {
  bool ok = false;
  std::string value_json;
};

struct PageEvent {
  std::string event;
  std::uint64_t handler = 0;
  std::uint64_t id = 0;
  std::string payload_json;
};

class HeadlessHost final : public Host {
public:
  HeadlessHost();
  ~HeadlessHost() override;

  std::expected<void, HostError> create_windows(const std::vector<WindowConfig>& windows,
                                                const RgbaImage& default_icon,
                                                HostDelegate& delegate) override;
  Window* window(std::string_view label) override;
  std::vector<std::string> window_labels() const override;
  void post_to_page(std::string_view webview_label, std::string message) override;
  void run_on_main(std::function<void()> task) override;
  int run() override;
  void exit(int code) override;

  // --- The page side, usable from any thread once the windows exist ---

  // Sends a call from the page of `label`; the future holds the page's view of the answer.
  // `page_url` decides whether the page counts as the application's own.
  std::future<PageReply> invoke(std::string_view label, std::string command,
                                std::string args_json = "{}",
                                std::string page_url = std::string(kAppOrigin) + "/index.html");
  // A reply message that names no pending call (kept for tests of stray answers).
  std::size_t stray_replies(std::string_view label) const;
  // Every event delivered to the page so far, in arrival order.
  std::vector<PageEvent> events(std::string_view label) const;
  // Waits until the page holds at least `count` events; false on time-out.
  bool wait_for_events(std::string_view label, std::size_t count,
                       std::chrono::milliseconds timeout) const;
  // The page reloads: the native side forgets its listeners.
  void reload(std::string_view label);
  // The user asks to close the window from its frame.
  void request_close(std::string_view label);
  // The window raises a native event, as the toolkit reports a file dragged over it.
  void raise(std::string_view label, WindowEvent event);

  struct WindowState;

private:
  struct Page;
  Page* page(std::string_view label) const;

  HostDelegate* delegate_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> exit_code_;
  bool loop_ended_ = false;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  std::vector<std::string> order_;
  std::map<std::string, std::unique_ptr<Page>, std::less<>> pages_;
  std::uint64_t next_id_ = 1;
};

} // namespace webview
