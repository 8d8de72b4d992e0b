// Close-to-tray: while the minimize-to-tray flag is on (it is at every start; it is never
// stored), closing the main window from its frame hides it instead, and the tray brings it back.
#pragma once

#include <atomic>

namespace webview {
class AppHandle;
}

namespace desktop::window {

// Managed state, read by the close handler and written by commands on other threads.
class MinimizeToTrayFlag {
public:
  explicit MinimizeToTrayFlag(bool on = true) : on_(on) {}
  MinimizeToTrayFlag(MinimizeToTrayFlag&& other) noexcept : on_(other.get()) {}

  bool get() const { return on_.load(); }
  void set(bool on) { on_.store(on); }

private:
  std::atomic<bool> on_;
};

// Attaches the close handler to the main window: with the flag on, a close request is
// prevented and the window hidden; with it off, the close goes ahead.
void install_close_to_tray(const webview::AppHandle& app);

} // namespace desktop::window
