// What a top-level window shows on screen from the moment it is mapped: the X server's own pixels
// of it, looked at over and over on a thread of its own until stopped. The page's own records see
// only what it drew; this sees what the user sees, the window's surface before the page had
// painted anything included.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace program_ui {

class WindowWatch {
public:
  struct Look {
    // The share of the window's pixels that are near white.
    double white = 0;
    // Whether anything is drawn below the top bar's band, and in that band: pixels that stand
    // out from the window's background colour.
    bool content = false;
    bool top_bar = false;
    bool operator==(const Look&) const = default;
  };

  // Watches the first top-level window titled `title` on the display in DISPLAY.
  explicit WindowWatch(std::string title);
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  // Stops the watch: each look of the window that differed from the one before, in order.
  std::vector<Look> stop();

private:
  void watch();

  std::string title_;
  std::atomic<bool> stopping_ = false;
  std::vector<Look> looks_;
  std::thread thread_;
};

} // namespace program_ui
