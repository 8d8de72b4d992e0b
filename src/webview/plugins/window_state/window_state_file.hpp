// The saved placement of windows, by label, as the window-state plugin keeps it in its JSON
// file: outer position and size in physical pixels, and the four state flags.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace webview {

// Which parts of a window's state are saved and restored.
enum StateFlags : std::uint32_t {
  kStateSize = 1,
  kStatePosition = 2,
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
  kStateAll = 63,
};

struct SavedWindowState {
  // Logical size of the window's content, and its outer position in physical pixels, as
  // they were the last time the window was neither maximized, minimized nor full screen.
  double width = 0;
  double height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  bool operator==(const SavedWindowState&) const = default;
};

using SavedWindowStates = std::map<std::string, SavedWindowState, std::less<>>;

// Reads the file's text; records of the wrong shape are skipped, other text gives none.
std::optional<SavedWindowStates> parse_window_states(std::string_view json);
std::string serialize_window_states(const SavedWindowStates& states);

} // namespace webview
