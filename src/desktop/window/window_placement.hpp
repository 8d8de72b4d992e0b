// Keeping the main window's placement: the record written after moves and resizes settle and
// at exit, the command that flushes it before an update, and the restore at start that moves
// the window back onto its remembered monitor.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>

#include "base/runtime/timer.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/window/saved_placement.hpp"

namespace webview {
class AppHandle;
class Window;
} // namespace webview

namespace desktop::window {

inline constexpr std::string_view kMainWindowPlacementKey = "main_window_placement";
inline constexpr std::chrono::milliseconds kPlacementSettle{800};

// Writes the main window's placement now. A minimized window is not saved; what cannot be
// read or written is logged. Any thread (window questions go to the main thread).
void persist_window_placement(const webview::AppHandle& app);

// The window-state file and the record, at once; what fails is logged.
void save_window_placement_now(const webview::AppHandle& app);

// Moves the main window to `position` (physical pixels); a maximized window is un-maximized
// for the move and maximized again. Main thread.
void rehome_main_window(webview::Window& window, WindowPosition position);

// Reads the record and re-homes the main window when it stands off its remembered monitor.
// Failures are logged. Main thread.
void restore_window_placement(const webview::AppHandle& app);

// Coalesces the main window's moves and resizes: each change restarts the settle time, and
// the save runs once no change followed for that long, so a drag ends in one save.
class PlacementSaver {
public:
  using Save = std::function<void()>;

  // The runtime must outlive the saver.
  PlacementSaver(base::runtime::Runtime& runtime, Save save,
                 std::chrono::milliseconds settle = kPlacementSettle);

  // A move or resize happened; returns its generation. Any thread; does no I/O.
  std::uint64_t note_change();
  // No save runs after this returns, unless one already began.
  void stop();

private:
  Save save_;
  std::chrono::milliseconds settle_;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<bool> stopped_{false};
  base::runtime::Timer timer_;
};

// Attaches the move-and-resize handler of the main window, feeding `saver`.
void install_placement_saving(const webview::AppHandle& app, std::shared_ptr<PlacementSaver> saver);

} // namespace desktop::window
